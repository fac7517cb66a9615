#include "base/json_text.h"

#include <cstdint>
#include <utility>

namespace dravel {
namespace {

void append_unicode_escape(std::string& out, std::uint32_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escape[] = {'\\',
                           'u',
                           hex[(unit >> 12) & 0xF],
                           hex[(unit >> 8) & 0xF],
                           hex[(unit >> 4) & 0xF],
                           hex[unit & 0xF]};
    out.append(escape, sizeof escape);
}

// The code point of the UTF-8 sequence at `text[i]` and its length; a byte
// that starts no valid sequence counts as U+FFFD on its own.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text.size()) return {0xFFFD, 1};
    char32_t code_point = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) return {0xFFFD, 1};
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {0xFFFD, 1};
    return {code_point, length};
}

// Whether `c` goes into the text as it is, whatever follows it.
bool plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\' && c != '<';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Runs of plain characters in one piece: page data is mostly digits and names.
        if (plain(text[i])) {
            std::size_t end = i + 1;
            while (end < text.size() && plain(text[end])) ++end;
            out.append(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool opens_markup =
            c == '<' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '!');
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";  // hover texts hold many line breaks
        } else if (byte < 0x20 || opens_markup) {
            append_unicode_escape(out, byte);
        } else if (byte >= 0x80) {
            const auto [code_point, length] = decode_at(text, i);
            if (code_point > 0xFFFF) {
                append_unicode_escape(out, 0xD800 + ((code_point - 0x10000) >> 10));
                append_unicode_escape(out, 0xDC00 + ((code_point - 0x10000) & 0x3FF));
            } else {
                append_unicode_escape(out, code_point);
            }
            i += length - 1;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace dravel
