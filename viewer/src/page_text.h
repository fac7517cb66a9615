#pragma once

#include <string_view>

namespace dravel::view {

// The preview page's skeleton, style sheet and script, kept as
// viewer/page/page.html, page.css and page.js and built into the program by
// viewer/embed_page.cmake, so that the page stays one self-contained file.
// The skeleton holds each {{name}} that preview_page.cpp fills, and {{data}}
// once, where the cards' data go.
extern const std::string_view page_template;
extern const std::string_view page_style;
extern const std::string_view page_script;

}  // namespace dravel::view
