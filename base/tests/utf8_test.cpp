/*
 * Pins down the exact messages of check_utf8 and the exact bytes append_utf8 writes. The first
 * test runs a table of byte strings through the checker and compares the whole message, so the
 * length, the index and the choice between invalid and incomplete are all held fixed. The second
 * builds one string from code points of several encoded lengths and compares it with literal
 * bytes.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel {
namespace {

using namespace std::string_literals;

TEST(CheckUtf8, DescribesTheFirstFaultByMaximalSubpart) {
    // A null expected value means valid input. A cut-off sequence is incomplete only while its
    // bytes could still begin a character: E1 80 at the end is incomplete, but E0 80 is invalid,
    // since 80 cannot follow E0.
    const struct {
        // A string rather than a char pointer, so the case with an embedded NUL keeps all three of
        // its bytes.
        std::string bytes;
        std::optional<std::string> expected;
    } cases[] = {
        {"", std::nullopt},
        {"plain ascii, longer than one block of eight"s, std::nullopt},
        {"a\0b"s, std::nullopt},  // NUL is valid
        {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", std::nullopt},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", std::nullopt},              // U+10000, U+10FFFF
        {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // lone continuation
        {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong lead
        {"\xC1\xBF", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
        {"\xE0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // wrong before the end
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"\xF0\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
        {"\xF4\x90", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xC2\x41", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xE0\xA0\x41", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"\xF0\x90\x80\x41", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"\xE1\x80\xC0", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"ab\xC3\xA9\xFF", "invalid utf-8 sequence of 1 bytes from index 4"},
        {"0123456789abcdefg\x80",
         "invalid utf-8 sequence of 1 bytes from index 17"},  // past the fast path
        {"\xC2", "incomplete utf-8 byte sequence from index 0"},
        {"ab\xE1\x80", "incomplete utf-8 byte sequence from index 2"},
        {"\xF0\x90\x80", "incomplete utf-8 byte sequence from index 0"},
        {"\xE0\x80\xE1", "invalid utf-8 sequence of 1 bytes from index 0"},  // the first fault wins
    };
    for (const auto& c : cases) {
        const Result<void> checked = check_utf8(c.bytes);
        EXPECT_EQ(checked ? std::nullopt : std::optional(checked.error()), c.expected)
            << testing::PrintToString(c.bytes);
    }
}

TEST(AppendUtf8, EncodesEveryLength) {
    std::string text;
    // The encoded lengths are 1, 2, 3, 3, 4 and 4 bytes, 17 in all. Sharing one string also checks
    // that a call leaves the earlier bytes in place.
    for (char32_t code_point : {U'\x41', U'\xE9', U'\x4E2D', U'\xFFFD', U'\x1F600', U'\x10FFFF'}) {
        append_utf8(text, code_point);
    }
    EXPECT_EQ(text, "A\xC3\xA9\xE4\xB8\xAD\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace dravel
