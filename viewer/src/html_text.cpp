#include "viewer/html_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// The product is at most 1e12, so it converts through int64_t, one
// instruction each way where uint64_t takes a branch.
std::optional<std::uint64_t> thousandths(double magnitude) {
    const double scaled = magnitude * 1000;
    const auto whole = static_cast<std::int64_t>(scaled);         // the floor: nothing is negative
    const double fraction = scaled - static_cast<double>(whole);  // exact below 2^52
    // The product is off by at most half a unit in its last place.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return std::nullopt;
    return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

// Up to four characters and how many of them count.
struct ShortText {
    std::array<char, 4> text{};
    std::uint8_t length = 0;
};

// The digits of 0 to 999, and the decimal point with three decimals for
// 0 to 999 thousandths without their trailing zeros (".5" for 500, nothing
// for 0): most numbers of a drawing are below a thousand, and a table
// lookup is cheaper than dividing by ten digit after digit.
constexpr std::array<ShortText, 1000> small_wholes = [] {
    std::array<ShortText, 1000> table{};
    for (unsigned n = 0; n < 1000; ++n) {
        ShortText& entry = table[n];
        if (n >= 100) entry.text[entry.length++] = static_cast<char>('0' + n / 100);
        if (n >= 10) entry.text[entry.length++] = static_cast<char>('0' + n / 10 % 10);
        entry.text[entry.length++] = static_cast<char>('0' + n % 10);
    }
    return table;
}();

constexpr std::array<ShortText, 1000> thousandths_text = [] {
    std::array<ShortText, 1000> table{};
    for (unsigned n = 1; n < 1000; ++n) {
        ShortText& entry = table[n];
        entry.text = {'.', static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                      static_cast<char>('0' + n % 10)};
        entry.length = n % 100 == 0 ? 2 : n % 10 == 0 ? 3 : 4;
    }
    return table;
}();

// Writes all four characters of `entry`, which the caller has room for, and
// gives the end of those that count.
char* write_short(char* at, const ShortText& entry) {
    std::memcpy(at, entry.text.data(), entry.text.size());
    return at + entry.length;
}

}  // namespace

char* write_svg_number(char* at, double value) {
    constexpr double limit = 1e9;
    // One test for the usual value; NaN fails it too.
    if (!(value >= -limit && value <= limit))
        value = std::isnan(value) ? 0 : value < 0 ? -limit : limit;
    const bool negative = value < 0;
    if (const std::optional<std::uint64_t> rounded = thousandths(negative ? -value : value)) {
        if (*rounded == 0) {
            *at = '0';
            return at + 1;
        }
        // At most a sign, ten digits and four characters of decimals: within
        // svg_number_room, even where write_short writes past the end.
        if (negative) *at++ = '-';
        const std::uint64_t whole = *rounded / 1000;
        const std::uint64_t decimals = *rounded - whole * 1000;
        at = whole < small_wholes.size() ? write_short(at, small_wholes[whole])
                                         : std::to_chars(at, at + svg_number_room - 1, whole).ptr;
        return write_short(at, thousandths_text[decimals]);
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
