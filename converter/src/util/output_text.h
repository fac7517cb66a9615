#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravel {

// Decimal text of an integer, without going through the locale.
inline std::string integer_text(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Appends ` name="value"`; the value must already be escaped.
inline void append_attribute(std::string& line, std::string_view name, std::string_view value) {
    line += ' ';
    line += name;
    line += "=\"";
    line += value;
    line += '"';
}

}  // namespace dravel
