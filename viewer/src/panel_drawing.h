#pragma once

#include <string>

#include "sontrak_panels.h"

namespace dravel::view {

// One <svg class="panel-drawing"> element with every face of the panel side
// by side, in document order, to scale in the document's own units with y
// pointing up. Each drawn feature carries a <title> with its attributes.
std::string panel_svg(const PanelView& panel);

}  // namespace dravel::view
