#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace dravel {

// Decimal text of an integer, without going through the locale.
inline std::string integer_text(std::integral auto value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Makes room for `extra` more characters, at least doubling the capacity when
// it grows so that repeated calls stay linear. Only a speed-up: a refusal of
// the memory is left to the appends that follow.
inline void reserve_room(std::string& text, std::size_t extra) {
    if (text.capacity() - text.size() >= extra) return;
    try {
        text.reserve(std::max(text.size() + extra, 2 * text.capacity()));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace dravel
