#include "util/charset_decoders.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/utf8.h"
#include "util/gb18030_index.h"

namespace dravel {
namespace {

// Each malformed sequence becomes one U+FFFD.
void mark_malformed(DecodedText& decoded) {
    append_utf8(decoded.text, 0xFFFD);
    decoded.malformed = true;
}

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Code point of a four-byte gb18030 pointer, nothing for the unused pointers.
std::optional<char32_t> ranges_code_point(std::uint32_t pointer) {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
    if (pointer == 7457) return 0xE7C7;
    // Last range that starts at or before the pointer; the first starts at 0.
    const Gb18030Range* after = std::upper_bound(
        kGb18030Ranges, kGb18030Ranges + kGb18030RangeCount, pointer,
        [](std::uint32_t value, const Gb18030Range& range) { return value < range.pointer; });
    const Gb18030Range& range = *(after - 1);
    return range.code_point + (pointer - range.pointer);
}

std::optional<char32_t> index_code_point(unsigned char lead, unsigned char byte) {
    const bool has_pointer = in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFE);
    if (!has_pointer) return std::nullopt;
    const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
    const std::size_t pointer = (lead - 0x81u) * 190u + (byte - offset);
    if (pointer >= kGb18030IndexSize || kGb18030Index[pointer] == 0) return std::nullopt;
    return kGb18030Index[pointer];
}

DecodedText decode_utf16(std::string_view text, bool big_endian) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    DecodedText decoded;
    decoded.text.reserve(size + size / 2);
    auto unit_at = [&](std::size_t i) -> char32_t {
        return big_endian ? (bytes[i] << 8) | bytes[i + 1] : bytes[i] | (bytes[i + 1] << 8);
    };

    std::size_t i = 0;
    while (i + 2 <= size) {
        const char32_t unit = unit_at(i);
        i += 2;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            mark_malformed(decoded);
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 > size) {
                // A lead surrogate at the end, with or without an odd byte
                // after it, is one malformed sequence.
                mark_malformed(decoded);
                return decoded;
            }
            const char32_t trail = unit_at(i);
            if (trail >= 0xDC00 && trail <= 0xDFFF) {
                append_utf8(decoded.text, 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00));
                i += 2;
            } else {
                mark_malformed(decoded);  // the next unit is read again on its own
            }
        } else {
            append_utf8(decoded.text, unit);
        }
    }
    if (i < size) mark_malformed(decoded);  // trailing odd byte
    return decoded;
}

}  // namespace

DecodedText decode_gbk(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    DecodedText decoded;
    decoded.text.reserve(size + size / 2);

    std::size_t i = 0;
    while (i < size) {
        const unsigned char first = bytes[i];
        if (first < 0x80) {
            decoded.text += static_cast<char>(first);
            ++i;
            continue;
        }
        if (first == 0x80) {
            append_utf8(decoded.text, 0x20AC);
            ++i;
            continue;
        }
        if (first == 0xFF) {
            mark_malformed(decoded);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input is one error.
        if (i + 1 >= size) {
            mark_malformed(decoded);
            break;
        }
        const unsigned char second = bytes[i + 1];
        if (!in_range(second, 0x30, 0x39)) {
            if (std::optional<char32_t> code_point = index_code_point(first, second)) {
                append_utf8(decoded.text, *code_point);
                i += 2;
            } else {
                mark_malformed(decoded);
                // An ASCII second byte is read again on its own.
                i += second < 0x80 ? 1 : 2;
            }
            continue;
        }
        // Four-byte sequence: lead, digit, lead, digit. Running out of input
        // is one error; a third or fourth byte that does not fit is an error
        // after which decoding resumes at the second byte.
        std::size_t matched = 2;
        while (matched < 4 && i + matched < size &&
               (matched == 2 ? in_range(bytes[i + matched], 0x81, 0xFE)
                             : in_range(bytes[i + matched], 0x30, 0x39))) {
            ++matched;
        }
        if (matched < 4) {
            mark_malformed(decoded);
            if (i + matched >= size) break;
            i += 1;
            continue;
        }
        const unsigned char third = bytes[i + 2];
        const unsigned char fourth = bytes[i + 3];
        const std::uint32_t pointer = (first - 0x81u) * (10u * 126u * 10u) +
                                      (second - 0x30u) * (10u * 126u) + (third - 0x81u) * 10u +
                                      (fourth - 0x30u);
        i += 4;
        if (std::optional<char32_t> code_point = ranges_code_point(pointer)) {
            append_utf8(decoded.text, *code_point);
        } else {
            mark_malformed(decoded);
        }
    }
    return decoded;
}

DecodedText decode_utf16le(std::string_view bytes) { return decode_utf16(bytes, false); }

DecodedText decode_utf16be(std::string_view bytes) { return decode_utf16(bytes, true); }

}  // namespace dravel
