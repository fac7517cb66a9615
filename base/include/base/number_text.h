#pragma once

// Numbers as the programs write them, never with the locale: the documents'
// shortest text that reads back as the same value, and the drawings' three
// decimals. parse_number (text_rules.h) reads what they write.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dravel {

// Shortest round-trip digits in plain positional notation: "2", "0.0000001",
// "-0", "NaN", "inf", "-inf". Never an exponent, never locale dependent.
std::string number_text(double value);
// The same text, appended to `out`.
void append_number_text(std::string& out, double value);
// The same text, written at `out`, which must have room for
// max_number_text_length characters; returns the end of the text.
// The longest is "-0." and 324 decimal places (a subnormal value).
inline constexpr std::size_t max_number_text_length = 340;
char* write_number_text(char* out, double value);

// std::round, to the bit (halves away from zero, the sign of a zero kept,
// NaN and the infinities as they are), without a call into the C library:
// the outline and the grooves round every coordinate they compare.
inline double round_half_away(double value) {
    // From 2^52 on every double is whole; a signalling NaN comes back quiet.
    if (!(std::fabs(value) < 0x1p52)) return std::isfinite(value) ? value : value + value;
    const double truncated = static_cast<double>(static_cast<std::int64_t>(value));
    // Both exact below 2^52.
    const double fraction = value - truncated;
    double rounded = truncated;
    if (fraction >= 0.5) {
        rounded += 1;
    } else if (fraction <= -0.5) {
        rounded -= 1;
    }
    return std::copysign(rounded, value);
}

// Rounds to thousandths: round(value * 1000) / 1000, halves away from zero.
double round3(double value);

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

}  // namespace dravel
