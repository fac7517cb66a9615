#pragma once

// What the XML reader needs to know about a single byte of UTF-8 text, and
// the block scans that pass over ordinary bytes sixteen at a time.

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravel::xml {

// Byte classes for the hot loops: a byte that is not special can be skipped
// without looking further.
enum : unsigned char {
    special_in_text = 1,   // '<', '&', ']', control characters, lead byte of U+FFFE/U+FFFF
    special_in_value = 2,  // quotes, '<', '&', control characters, lead byte of U+FFFE/U+FFFF
    ascii_name = 4,        // ASCII name character other than ':'
};

constexpr std::array<unsigned char, 256> make_byte_classes() {
    std::array<unsigned char, 256> classes{};
    for (int b = 0; b < 0x20; ++b) classes[b] = special_in_text | special_in_value;
    // TAB, LF and CR are ordinary in text; in attribute values they become spaces.
    classes['\t'] = classes['\n'] = classes['\r'] = special_in_value;
    classes['<'] = classes['&'] = classes[0xEF] = special_in_text | special_in_value;
    classes[']'] = special_in_text;
    classes['"'] = classes['\''] = special_in_value;
    for (int b = 'a'; b <= 'z'; ++b) classes[b] |= ascii_name;
    for (int b = 'A'; b <= 'Z'; ++b) classes[b] |= ascii_name;
    for (int b = '0'; b <= '9'; ++b) classes[b] |= ascii_name;
    classes['_'] |= ascii_name;
    classes['-'] |= ascii_name;
    classes['.'] |= ascii_name;
    return classes;
}

inline constexpr std::array<unsigned char, 256> byte_classes = make_byte_classes();

inline unsigned char byte_class(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// How many of the 16 bytes at `p` come before the first that is special in
// an attribute value (16 when none is); how many are ASCII name characters
// before the first that is not; how many come before the first quote or
// '>': a value, a name or the inside of a tag is passed over in blocks
// rather than byte by byte. The first two agree exactly with byte_classes.
#if defined(__SSE2__)
inline unsigned ordinary_value_bytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    __m128i special = _mm_or_si128(equal('"'), equal('\''));
    special = _mm_or_si128(special, _mm_or_si128(equal('<'), equal('&')));
    special = _mm_or_si128(special, equal(static_cast<char>(0xEF)));
    // Below 0x20: the unsigned minimum with 0x1F leaves the byte as it is.
    special =
        _mm_or_si128(special, _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    return mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(mask));
}

inline unsigned ascii_name_bytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // x in [low, low + span] as an unsigned byte: min(x - low, span) == x - low.
    const auto within = [](__m128i x, char low, char span) {
        const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(span)), shifted);
    };
    // Setting bit 0x20 turns exactly the capital letters into small ones.
    __m128i name = within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z' - 'a');
    name = _mm_or_si128(name, within(bytes, '0', 9));
    name = _mm_or_si128(name, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    name = _mm_or_si128(name, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')));
    name = _mm_or_si128(name, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
    return others == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(others));
}

inline unsigned bytes_before_quote_or_tag_end(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i stop = _mm_or_si128(equal('>'), _mm_or_si128(equal('"'), equal('\'')));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    return mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(mask));
}
#else
inline unsigned bytes_before_quote_or_tag_end(const char* p) {
    unsigned n = 0;
    while (n < 16 && p[n] != '>' && p[n] != '"' && p[n] != '\'') ++n;
    return n;
}

inline unsigned ordinary_value_bytes(const char* p) {
    unsigned n = 0;
    while (n < 16 && !(byte_class(p[n]) & special_in_value)) ++n;
    return n;
}

inline unsigned ascii_name_bytes(const char* p) {
    unsigned n = 0;
    while (n < 16 && (byte_class(p[n]) & ascii_name)) ++n;
    return n;
}
#endif

// `i` moved on past whole blocks that `scan` (one of the above) passes
// over, and into the block where it stops; the caller goes on byte by byte
// from there.
inline std::size_t past_blocks(std::string_view text, std::size_t i,
                               unsigned (*scan)(const char*)) {
    while (i + 16 <= text.size()) {
        const unsigned passed = scan(text.data() + i);
        i += passed;
        if (passed < 16) break;
    }
    return i;
}

}  // namespace dravel::xml
