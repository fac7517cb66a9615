#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json_text.h"

namespace dravel::view {

// Text for HTML or SVG content and attribute values: "&", "<", ">", double
// and single quote become references, everything else stays as it is.
std::string escape_html(std::string_view text);

// A coordinate for SVG: at most three decimals, no exponent, no locale, no
// "-0". Values beyond a kilometre in either direction are pinned there and
// NaN becomes 0, so a wild document still gives a drawing the browser accepts.
std::string svg_number(double value);
// The same, appended to `out`.
void append_svg_number(std::string& out, double value);
// The same, written at `at`, which has room for svg_number_room characters;
// gives where it ends. Runs of numbers formatted into one buffer go into the
// page with one append instead of one each.
inline constexpr std::size_t svg_number_room = 24;
char* write_svg_number(char* at, double value);

}  // namespace dravel::view
