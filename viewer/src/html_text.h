#pragma once

#include <string>
#include <string_view>

namespace dravel::view {

// Text for HTML or SVG content and attribute values: "&", "<", ">", double
// and single quote become references, everything else stays as it is.
std::string escape_html(std::string_view text);

// Appends `text` as a JSON string literal that is also safe inside an HTML
// <script> element: quotes, backslashes, control characters and every "<"
// before "/" or "!" are written as escapes. Only "</script" and "<!--" end or
// disturb the element's text, and without "<!--" a "<script" inside it is
// plain text; other "<" stay as they are, which keeps the page small. Characters beyond ASCII are
// written as \u escapes: browsers read a script of plain ASCII several times faster.
void append_json_string(std::string& out, std::string_view text);

// A coordinate for SVG: at most three decimals, no exponent, no locale, no
// "-0". Values beyond a kilometre in either direction are pinned there and
// NaN becomes 0, so a wild document still gives a drawing the browser accepts.
std::string svg_number(double value);

}  // namespace dravel::view
