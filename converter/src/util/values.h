#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace dravel {

struct Triple {
    double x = 0;
    double y = 0;
    double z = 0;
};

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
