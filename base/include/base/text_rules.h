#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Removes leading and trailing Unicode White_Space characters (U+3000 included).
// The result is a view into `text`.
std::string_view trim_text(std::string_view text);

// Strict decimal number reading: optional sign, then INF/INFINITY/NAN in any
// case or digits with an optional fraction and exponent; nothing else, no
// surrounding space. Correctly rounded; overflow gives ±inf, underflow ±0.
std::optional<double> parse_number(std::string_view text);
// The common case of parse_number alone: an optional sign and at most 15
// digits with an optional point, no exponent. Nothing for any other text,
// which parse_number may still read; what this reads, parse_number reads the same.
std::optional<double> parse_plain_number(std::string_view text);

// Strict 32-bit decimal integer: optional "+" or "-", then digits only.
// Empty text, any other character or overflow gives nothing.
std::optional<std::int32_t> parse_int32(std::string_view text);

// Whether the texts are equal once ASCII letters are folded to one case;
// other bytes (UTF-8 included) must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Concatenates `lines` with `separator` between consecutive entries only.
std::string join_lines(const std::vector<std::string>& lines, std::string_view separator = "\n");

}  // namespace dravel
