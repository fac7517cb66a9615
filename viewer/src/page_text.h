#pragma once

#include <string_view>

namespace dravel::view {

// The preview page's style sheet and script, kept as viewer/page/page.css and
// viewer/page/page.js and built into the program by viewer/embed_page.cmake,
// so that the page stays one self-contained file.
extern const std::string_view page_style;
extern const std::string_view page_script;

}  // namespace dravel::view
