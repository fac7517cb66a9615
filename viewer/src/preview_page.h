#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sontrak_panels.h"

namespace dravel::view {

// The header of one panel and its drawing, as one <section id="panel-N">.
std::string panel_html(const PanelView& panel, const std::vector<std::string>& flags);

// The whole self-contained page: legend, the table of flagged panels, a
// search box and the panels themselves. The panels travel as JSON data and a
// small inline script shows one page of them at a time, so that documents of
// thousands of panels open quickly. `source_name` is shown as the title.
std::string preview_page(std::string_view source_name, const std::vector<PanelView>& panels);

}  // namespace dravel::view
