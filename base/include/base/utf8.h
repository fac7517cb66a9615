#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace dravel {

// Strict UTF-8 throughout: no overlong forms, no surrogates, nothing above
// U+10FFFF.

// Success when `bytes` is strict UTF-8; otherwise the description of the
// first fault: "invalid utf-8 sequence of {} bytes from index {}" or
// "incomplete utf-8 byte sequence from index {}".
Result<void> check_utf8(std::string_view bytes);

struct CodePoint {
    char32_t value;
    std::size_t length;
};

// The scalar value that starts at `offset` (which must lie inside the text)
// and its length in bytes. Anything that does not start a strict sequence
// reads as U+FFFD one byte long, so that no input leads a reader astray.
CodePoint decode_utf8_at(std::string_view text, std::size_t offset);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& text, char32_t code_point);

}  // namespace dravel
