/*
 * Feeds byte strings to the GBK and UTF-16 decoders and checks both halves of each result: the
 * UTF-8 text and the malformed flag. The rows pass through one shared check that takes the decoder
 * as a function pointer. Broken input does not stop a decoder: it leaves a replacement character,
 * sets the flag, and decoding goes on, so many rows pin the byte at which reading resumes.
 */
#include "util/charset_decoders.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel {
namespace {

using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";

// A plain literal converts to std::string only up to its first zero byte, so a row with a NUL in
// its bytes needs the s suffix.
struct DecodeCase {
    std::string bytes;
    std::string text;
    bool malformed;
    const char* why;
};

void expect_decodes(DecodedText (*decode)(std::string_view), const DecodeCase& c) {
    DecodedText got = decode(c.bytes);
    EXPECT_EQ(got.text, c.text) << c.why;
    EXPECT_EQ(got.malformed, c.malformed) << c.why;
}

// Four-byte rows follow pointer = (b1 - 0x81) * 12600 + (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 +
// (b4 - 0x30): 84 31 A5 30 gives 37800 + 1260 + 360 + 0 = 39420. Literals are split after some
// escapes because \x takes in every hex digit that follows, so "\xFFa" would be one oversized
// escape.
TEST(DecodeGbk, FollowsTheGb18030Decoder) {
    const DecodeCase cases[] = {
        {"", "", false, "empty"},
        {"ab\x7F"s, "ab\x7F", false, "ASCII"},
        {"\xB0\xE5\xB2\xC4", "板材", false, "two-byte GBK"},
        {"\xA1\xA1", "\xE3\x80\x80", false, "ideographic space"},
        {"\x81\x41", "\xE4\xB8\x84", false, "first pointer after the gap at 0x7F"},
        {"\x80", "€", false, "single byte 0x80"},
        {"\x81\x30\x81\x30", "\xC2\x80", false, "four bytes, first range"},
        {"\x84\x31\xA4\x39", "\xEF\xBF\xBF", false, "four bytes, U+FFFF"},
        {"\x81\x35\xF4\x37", "\xEE\x9F\x87", false, "pointer 7457 maps to U+E7C7"},
        {"\x90\x30\x81\x30", "\xF0\x90\x80\x80", false, "four bytes, U+10000"},
        {"\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF", false, "four bytes, U+10FFFF"},
        {"\x84\x31\xA5\x30", kReplacement, true, "pointer 39420 is unused"},
        {"\xE3\x32\x9A\x36", kReplacement, true, "beyond U+10FFFF"},
        {"\xFF"
         "a",
         kReplacement + "a", true, "0xFF is never a lead byte"},
        {"a\xB0", "a" + kReplacement, true, "lead byte at the end"},
        {"\x81\x30", kReplacement, true, "two of four bytes at the end"},
        {"\x81\x30\x81", kReplacement, true, "three of four bytes at the end"},
        {"\x81\x7F"
         "a",
         kReplacement + "\x7F"
                        "a",
         true, "ASCII second byte is read again"},
        {"\x81\xFF"
         "a",
         kReplacement + "a", true, "non-ASCII second byte is consumed"},
        {"\x81\x30"
         "A",
         kReplacement + "0A", true, "bad third byte: resume at the second"},
        {"\x81\x30\x81"
         "A",
         kReplacement + "0\xE4\xB8\x84", true, "bad fourth byte: resume at the second"},
    };
    for (const DecodeCase& c : cases) expect_decodes(decode_gbk, c);
}

// A unit that fails to complete a pair is read again on its own, so 00 D8 00 D8 00 DC yields one
// replacement and then U+10000. A valid pair combines as 0x10000 + (0xD83D - 0xD800) * 0x400 +
// (0xDE00 - 0xDC00) = 0x1F600.
TEST(DecodeUtf16, PairsSurrogatesAndFlagsBrokenUnits) {
    const DecodeCase little[] = {
        {"", "", false, "empty"},
        {"<\0a\0"s, "<a", false, "ASCII"},
        {"\x2D\x4E"s, "中", false, "BMP"},
        {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", false, "surrogate pair"},
        {"\x00\xD8"
         "A\0"s,
         kReplacement + "A", true, "lead surrogate before a plain unit"},
        {"\x00\xD8\x00\xD8\x00\xDC"s, kReplacement + "\xF0\x90\x80\x80", true,
         "second lead pairs with the trail"},
        {"\x00\xDC"
         "A\0"s,
         kReplacement + "A", true, "lone trail surrogate"},
        {"\x00\xD8"s, kReplacement, true, "lead surrogate at the end"},
        {"\x00\xD8\x41"s, kReplacement, true, "lead surrogate and odd byte make one error"},
        {"A\0B"s, "A" + kReplacement, true, "trailing odd byte"},
    };
    for (const DecodeCase& c : little) expect_decodes(decode_utf16le, c);

    const DecodeCase big[] = {
        {"\0<\0a"s, "<a", false, "ASCII"},
        {"\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80", false, "surrogate pair"},
        {"\xDC\x00"s, kReplacement, true, "lone trail surrogate"},
        {"\0A\0"s, "A" + kReplacement, true, "trailing odd byte"},
    };
    for (const DecodeCase& c : big) expect_decodes(decode_utf16be, c);
}

}  // namespace
}  // namespace dravel
