#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravel {

// Nothing when `bytes` is strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); otherwise the description of the first fault:
// "invalid utf-8 sequence of {} bytes from index {}" or
// "incomplete utf-8 byte sequence from index {}".
std::optional<std::string> utf8_error(std::string_view bytes);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& text, char32_t code_point);

}  // namespace dravel
