#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravel {

struct Triple {
    double x = 0;
    double y = 0;
    double z = 0;
};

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

// round(value * 1000) as a saturating 64-bit key; NaN gives 0.
std::int64_t key3(double value);

// Truncates toward zero and saturates at the integer limits; NaN gives 0.
// The only sound way to turn a double of unknown range into an integer.
std::int64_t saturate_to_int64(double value);
std::int32_t saturate_to_int32(double value);

struct SineCosine {
    double sine = 0;
    double cosine = 1;
};

// std::sin and std::cos as the reference C library (glibc) computes them.
// mingw-w64's versions reduce the angle with the x87's 66-bit π, which leaves
// a result next to a zero of the function (cos near ±π/2, sin near π) with
// only a few correct digits; a huge radius scales that error into the output.
// Those results are taken from correctly_rounded_sine_cosine instead.
SineCosine sine_cosine(double angle);

// sin and cos rounded correctly (an exact argument reduction and a
// double-double series), for finite angles up to about 10^6 in magnitude;
// std::sin and std::cos beyond that.
SineCosine correctly_rounded_sine_cosine(double angle);

// "(x,y,z)" with defaults (0,0,0).
Triple parse_point3(std::string_view text);

// "(x,y,z)" with defaults (0,0,1).
Triple parse_vector3(std::string_view text);

// Escapes "&", double quote and "<" (in that order) for an attribute value.
std::string escape_attr(std::string_view text);
// The same text, appended to `out`.
void append_escaped(std::string& out, std::string_view text);
// The same text, written at `out`, which must have room for
// max_escaped_length(text.size()) characters; returns the end of the text.
inline constexpr std::size_t max_escaped_length(std::size_t size) { return 6 * size; }
char* write_escaped(char* out, std::string_view text);

}  // namespace dravel
