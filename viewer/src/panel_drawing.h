#pragma once

#include <string>

#include "sontrak_panels.h"

namespace dravel::view {

// One <svg class="panel-drawing"> element with every face of the panel side
// by side, in document order, to scale in the document's own units with y
// pointing up. Each drawn feature carries a <title> with its attributes.
// The origin mark drawn at (0, 0) of every face is defined once, in this
// hidden <svg>, which the page must hold once.
std::string panel_svg(const PanelView& panel);
std::string origin_mark_svg();

}  // namespace dravel::view
