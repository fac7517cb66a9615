#pragma once

#include <string>

#include "sontrak_to_mirelda/panel_features.h"
#include "sontrak_to_mirelda/panel_values.h"

namespace dravel {

// Appends the Mirelda `plate` element, six spaces indented, without a final
// line feed.
void append_plate_text(std::string& out, const PanelValues& values, const PanelFeatures& features);

}  // namespace dravel
