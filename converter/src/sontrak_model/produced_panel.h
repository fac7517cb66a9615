#pragma once

#include "dravel/sontrak_panel.h"

namespace dravel {

struct PanelModel;

// The Sontrak panel that the forward conversion wrote from `panel`, exactly
// as reading its text would give it: every text is the one written (numbers
// by the writer's own formatting, attribute values as the reader hands them
// back), every position the value that text reads as.
PanelView produced_panel(const PanelModel& panel);

}  // namespace dravel
