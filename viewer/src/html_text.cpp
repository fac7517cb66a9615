#include "html_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

namespace dravel::view {

std::string escape_html(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

namespace {

// The thousandths of `magnitude` (0 to 1e9) rounded as to_chars rounds the
// exact binary value to three decimals, or nothing where the product lies
// too near a half for its own rounding error to tell: ties and near-ties are
// left to to_chars. Rounding an integer is several times faster than
// to_chars with a precision, and a drawing writes thousands of numbers.
std::optional<std::uint64_t> thousandths(double magnitude) {
    const double scaled = magnitude * 1000;
    const auto whole = static_cast<std::uint64_t>(scaled);        // the floor: nothing is negative
    const double fraction = scaled - static_cast<double>(whole);  // exact below 2^52
    // The product is off by at most half a unit in its last place.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return std::nullopt;
    return whole + (fraction > 0.5 ? 1 : 0);
}

}  // namespace

char* write_svg_number(char* at, double value) {
    constexpr double limit = 1e9;
    if (std::isnan(value)) value = 0;
    value = value < -limit ? -limit : value > limit ? limit : value;
    if (const std::optional<std::uint64_t> rounded = thousandths(value < 0 ? -value : value)) {
        if (*rounded == 0) {
            *at = '0';
            return at + 1;
        }
        if (value < 0) *at++ = '-';
        at = std::to_chars(at, at + svg_number_room - 1, *rounded / 1000).ptr;
        const auto decimals = static_cast<unsigned>(*rounded % 1000);
        if (decimals == 0) return at;
        // The three decimals are the last digits of 1ddd; their trailing
        // zeros are left out.
        char digits[4];
        std::to_chars(digits, std::end(digits), decimals + 1000);
        at[0] = '.';
        at[1] = digits[1];
        at[2] = digits[2];
        at[3] = digits[3];
        char* end = at + 4;
        while (end[-1] == '0') --end;
        return end;
    }
    const auto result = std::to_chars(at, at + svg_number_room, value, std::chars_format::fixed, 3);
    // Three decimals are always written: the trailing zeros stop at the point.
    char* end = result.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    if (end - at == 2 && at[0] == '-' && at[1] == '0') {
        at[0] = '0';
        return at + 1;
    }
    return end;
}

void append_svg_number(std::string& out, double value) {
    char text[svg_number_room];
    out.append(text, static_cast<std::size_t>(write_svg_number(text, value) - text));
}

std::string svg_number(double value) {
    std::string text;
    append_svg_number(text, value);
    return text;
}

}  // namespace dravel::view
