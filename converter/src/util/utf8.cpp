/*
 * Checks text for strict UTF-8 and encodes single code points. The check steps from sequence to
 * sequence: ASCII is skipped in runs, and any other lead byte is looked up for its length and the
 * range of its second byte. It stops at the first fault and describes it with its index.
 */
#include "util/utf8.h"

#include <cstdint>
#include <cstring>

#include "util/output_text.h"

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

// ED must be tested before the range E1..EF, which contains it: its limit of 9F bars surrogates,
// as ED A0 80 would be U+D800. The raised lower limits after E0 and F0 bar overlong forms, and 8F
// after F4 ends the range at U+10FFFF.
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
    // memcpy allows any alignment; the mask then tests the top bit of each byte, so byte order
    // does not matter.
    std::memcpy(&block, bytes, sizeof block);
    return (block & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view text) {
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
        // Length of the maximal subpart: the lead byte plus every
        // continuation byte that still fits a valid sequence.
        int valid = 1;
        if (rule.length != 0) {
            while (valid < rule.length) {
                // Text ending inside a sequence that fits so far is incomplete, not invalid: a
                // final E4 B8 is incomplete, while E4 41 is an invalid sequence of length 1.
                if (i + valid >= size) {
                    return "incomplete utf-8 byte sequence from index " + integer_text(i);
                }
                const unsigned char byte = bytes[i + valid];
                const bool fits = valid == 1 ? in_range(byte, rule.second_low, rule.second_high)
                                             : in_range(byte, 0x80, 0xBF);
                if (!fits) break;
                ++valid;
            }
            if (valid == rule.length) {
                i += static_cast<std::size_t>(valid);
                continue;
            }
        }
        return "invalid utf-8 sequence of " + integer_text(valid) + " bytes from index " +
               integer_text(i);
    }
    return std::nullopt;
}

// The value is not checked here, so the caller must pass a scalar value. Each continuation byte
// carries six bits: U+4E2D becomes E4 B8 AD.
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
