#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace dravel {
namespace {

// Writes the shortest round-trip digits of a finite positive value in
// positional notation. The scientific form carries those digits without the
// wrong tail digits that the fixed form prints for large values.
[[gnu::noinline]] char* write_shortest_digits(char* out, double magnitude) {
    // At most 17 digits, a point and "e-324".
    char buffer[48];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    (void)error;  // cannot fail with this buffer
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e_pos = text.find('e');
    char digits[24];
    int n = 0;
    for (const char c : text.substr(0, e_pos)) {
        if (c != '.') digits[n++] = c;
    }
    std::string_view exponent_text = text.substr(e_pos + 1);
    if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int scientific_exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(),
                    scientific_exponent);
    // value = 0.d1d2...dn × 10^e
    const int e = scientific_exponent + 1;
    if (e <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -e, '0');
        out = std::copy_n(digits, n, out);
    } else if (e < n) {
        out = std::copy_n(digits, e, out);
        *out++ = '.';
        out = std::copy_n(digits + e, n - e, out);
    } else {
        out = std::copy_n(digits, n, out);
        out = std::fill_n(out, e - n, '0');
    }
    return out;
}

// The digits of a whole number below 10^12, as std::to_chars writes them;
// nearly all are below 10^8 and go two digits at a time without a call.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
[[gnu::always_inline]] inline char* put_pair(char* out, std::uint64_t pair) {
    std::memcpy(out, digit_pairs + 2 * pair, 2);
    return out + 2;
}
// Below 10^4, without leading zeros.
[[gnu::always_inline]] inline char* write_below_10000(char* out, std::uint64_t whole) {
    if (whole < 10) {
        *out = static_cast<char>('0' + whole);
        return out + 1;
    }
    if (whole < 100) return put_pair(out, whole);
    const std::uint64_t high = whole / 100;
    if (high < 10) {
        *out++ = static_cast<char>('0' + high);
    } else {
        out = put_pair(out, high);
    }
    return put_pair(out, whole % 100);
}
char* write_whole(char* out, std::uint64_t whole) {
    if (whole < 10000) return write_below_10000(out, whole);
    if (whole >= 100000000) return std::to_chars(out, out + 24, whole).ptr;
    const std::uint64_t low = whole % 10000;
    out = write_below_10000(out, whole / 10000);
    out = put_pair(out, low / 100);
    return put_pair(out, low % 100);
}

// ".ddd" without its trailing zeros for every remainder of thousandths (an
// empty text for 0), four bytes each, and how many of them count.
struct FractionTexts {
    char text[1000][4] = {};
    unsigned char length[1000] = {};
};
constexpr FractionTexts make_fraction_texts() {
    FractionTexts texts;
    for (int fraction = 1; fraction < 1000; ++fraction) {
        char* text = texts.text[fraction];
        text[0] = '.';
        text[1] = static_cast<char>('0' + fraction / 100);
        text[2] = static_cast<char>('0' + fraction / 10 % 10);
        text[3] = static_cast<char>('0' + fraction % 10);
        unsigned char length = 4;
        while (text[length - 1] == '0') --length;
        texts.length[fraction] = length;
    }
    return texts;
}
constexpr FractionTexts fraction_texts = make_fraction_texts();

// Most values are whole thousandths (every rounded coordinate is). When the
// magnitude is the double nearest to k/1000 with k below 10^15, the decimal
// k/1000 has at most 15 significant digits; distinct decimals of at most 15
// digits never round to the same double, so k/1000 is the shortest
// round-trip text and can be written from the integer k directly.
char* write_thousandths(char* out, double magnitude) {
    if (!(magnitude < 1e12)) return nullptr;
    // Any nearby integer serves as the candidate: the test below decides.
    // Below 10^15 + 1 it fits a signed integer, whose conversions are single
    // instructions.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): exactness is checked below
    const auto thousandths = static_cast<std::int64_t>(magnitude * 1000 + 0.5);
    if (static_cast<double>(thousandths) / 1000 != magnitude) return nullptr;
    const auto whole = static_cast<std::uint64_t>(thousandths) / 1000;
    out = write_whole(out, whole);
    const auto fraction =
        static_cast<std::size_t>(static_cast<std::uint64_t>(thousandths) - whole * 1000);
    // The caller's room (max_number_text_length) takes all four bytes.
    std::memcpy(out, fraction_texts.text[fraction], 4);
    return out + fraction_texts.length[fraction];
}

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

char* write_number_text(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (std::signbit(value) && !std::isnan(value)) *out++ = '-';
    // Whole thousandths, zero among them, first: nearly every value is one.
    if (char* end = write_thousandths(out, magnitude)) return end;
    if (std::isnan(value)) return std::copy_n("NaN", 3, out);
    if (std::isinf(magnitude)) return std::copy_n("inf", 3, out);
    return write_shortest_digits(out, magnitude);
}

void append_number_text(std::string& out, double value) {
    char buffer[max_number_text_length];
    out.append(buffer, write_number_text(buffer, value));
}

std::string number_text(double value) {
    std::string text;
    append_number_text(text, value);
    return text;
}

double round3(double value) { return round_half_away(value * 1000) / 1000; }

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

}  // namespace dravel
