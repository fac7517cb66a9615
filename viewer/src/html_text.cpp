#include "html_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact below 2^52
    // The product is off by at most half a unit in its last place.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return std::nullopt;
    return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

void append_integer(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace

void append_svg_number(std::string& out, double value) {
    constexpr double limit = 1e9;
    if (std::isnan(value)) value = 0;
    value = std::fmax(-limit, std::fmin(limit, value));
    if (const std::optional<std::uint64_t> rounded = thousandths(std::fabs(value))) {
        if (*rounded == 0) {
            out += '0';
            return;
        }
        if (value < 0) out += '-';
        append_integer(out, *rounded / 1000);
        if (const std::uint64_t rest = *rounded % 1000; rest != 0) {
            // The three decimals as the last digits of 1ddd, less their trailing zeros.
            char digits[8];
            const auto written = std::to_chars(digits, digits + sizeof digits, rest + 1000);
            const char* end = written.ptr;
            while (end[-1] == '0') --end;
            out += '.';
            out.append(digits + 1, static_cast<std::size_t>(end - digits - 1));
        }
        return;
    }
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // Three decimals are always written: the trailing zeros stop at the point.
    const char* end = result.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string svg_number(double value) {
    std::string text;
    append_svg_number(text, value);
    return text;
}

}  // namespace dravel::view
