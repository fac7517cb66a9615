#include "base/utf8.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "base/output_text.h"

namespace dravel {
namespace {

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Valid range of the second byte after a lead byte; the later continuation
// bytes are always 80..BF. Lead bytes that start no sequence give length 0.
struct LeadRule {
    int length;
    unsigned char second_low;
    unsigned char second_high;
};

LeadRule lead_rule(unsigned char lead) {
    if (in_range(lead, 0xC2, 0xDF)) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (in_range(lead, 0xE1, 0xEF)) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (in_range(lead, 0xF1, 0xF3)) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

bool is_ascii_block(const unsigned char* bytes) {
    std::uint64_t block;
    std::memcpy(&block, bytes, sizeof block);
    return (block & 0x8080808080808080ULL) == 0;
}

}  // namespace

CodePoint decode_utf8_at(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) return {lead, 1};
    const LeadRule rule = lead_rule(lead);
    const auto length = static_cast<std::size_t>(rule.length);
    if (length == 0 || text.size() - offset < length) return {0xFFFD, 1};
    // The lead byte keeps 7 - length bits of the value.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[offset + k]);
        const bool fits =
            k == 1 ? in_range(byte, rule.second_low, rule.second_high) : in_range(byte, 0x80, 0xBF);
        if (!fits) return {0xFFFD, 1};
        value = (value << 6) | (byte & 0x3Fu);
    }
    return {value, length};
}

namespace {

// The length of the maximal subpart at `i`: the lead byte plus every
// continuation byte that still fits a valid sequence; nothing when the input
// ends before the sequence could be told apart from a valid one.
std::optional<std::size_t> maximal_subpart(const unsigned char* bytes, std::size_t size,
                                           std::size_t i, const LeadRule& rule) {
    std::size_t valid = 1;
    const auto length = static_cast<std::size_t>(rule.length);
    while (valid < length) {
        if (i + valid >= size) return std::nullopt;
        const unsigned char byte = bytes[i + valid];
        const bool fits = valid == 1 ? in_range(byte, rule.second_low, rule.second_high)
                                     : in_range(byte, 0x80, 0xBF);
        if (!fits) break;
        ++valid;
    }
    return valid;
}

}  // namespace

Result<void> check_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] < 0x80) {
            // Input is mostly ASCII: skip it eight bytes at a time.
            ++i;
            while (i + 8 <= size && is_ascii_block(bytes + i)) i += 8;
            continue;
        }
        const LeadRule rule = lead_rule(bytes[i]);
        std::size_t valid = 1;
        if (rule.length != 0) {
            const std::optional<std::size_t> subpart = maximal_subpart(bytes, size, i, rule);
            if (!subpart)
                return fail("incomplete utf-8 byte sequence from index " + integer_text(i));
            valid = *subpart;
            if (valid == static_cast<std::size_t>(rule.length)) {
                i += valid;
                continue;
            }
        }
        return fail("invalid utf-8 sequence of " + integer_text(valid) + " bytes from index " +
                    integer_text(i));
    }
    return {};
}

void append_utf8(std::string& text, char32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code_point >> 18));
        text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace dravel
