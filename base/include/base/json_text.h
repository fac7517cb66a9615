#pragma once

// JSON text for the programs around the core: the preview's page data and
// the tool's machine-readable reports.

#include <string>
#include <string_view>

namespace dravel {

// Appends `text` as a JSON string literal that is also safe inside an HTML
// <script> element: quotes, backslashes, control characters and every "<"
// before "/" or "!" are written as escapes. Only "</script" and "<!--" end or
// disturb the element's text, and without "<!--" a "<script" inside it is
// plain text; other "<" stay as they are, which keeps the page small. Characters beyond ASCII are
// written as \u escapes: browsers read a script of plain ASCII several times faster.
void append_json_string(std::string& out, std::string_view text);

}  // namespace dravel
