#pragma once

#include <string>

#include "sontrak_to_mirelda/panel_features.h"
#include "sontrak_to_mirelda/panel_values.h"

namespace dravel {

// The Mirelda `plate` element, six spaces indented, without a final line feed.
std::string plate_text(const PanelValues& values, const PanelFeatures& features);

}  // namespace dravel
