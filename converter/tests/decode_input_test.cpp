/*
 * Feeds raw byte strings to decode_input and compares the decoded UTF-8 text, or the exact error
 * text, with a table. The rows follow the order in which encodings are tried: a byte order mark
 * settles the choice first, then UTF-8 is taken if the text holds a "<", then GBK, and UTF-8 again
 * where GBK cannot read the bytes. Errors after a UTF-8 mark come back bare, the others with a
 * prefix.
 */
#include "entry/decode_input.h"
#include "dravel/convert_document.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel {
namespace {

using namespace std::string_literals;

struct InputCase {
    // Inputs with a NUL inside need the s suffix in the table, because a plain literal converted
    // to std::string ends at its first NUL.
    std::string bytes;
    bool ok;
    std::string expected;  // the text, or the error text
    const char* why;
};

TEST(DecodeInput, ChoosesTheEncodingFromTheBytes) {
    // In the GBK row cut short, B0 E5 is a complete pair but the last B0 lacks its second byte, so
    // GBK fails. The error then describes the UTF-8 reading, which stops at the first B0, index 3.
    const InputCase cases[] = {
        {"", true, "", "empty input"},
        {"\xEF\xBB\xBF", true, "", "UTF-8 mark only"},
        {"\xEF\xBB\xBF<a>中</a>", true, "<a>中</a>", "mark removed"},
        {"\xEF\xBB\xBF"
         "0123456789\xFF<a/>",
         false, "invalid utf-8 sequence of 1 bytes from index 10",
         "broken byte after the mark: positions count from after it, no prefix"},
        {"\xEF\xBB\xBF<a>\xE4\xB8", false, "incomplete utf-8 byte sequence from index 3",
         "incomplete sequence after the mark"},
        {"\xEF\xBB\xBF\xB0\xE5", false, "invalid utf-8 sequence of 1 bytes from index 0",
         "no GBK after a UTF-8 mark"},
        {"<a/>", true, "<a/>", "ASCII"},
        {"<a>\0</a>"s, true, "<a>\0</a>"s, "NUL survives"},
        {"hello", true, "hello", "ASCII without \"<\" goes through GBK unchanged"},
        {"<?xml encoding=\"UTF-8\"?><plate name=\"\xB0\xE5\xB2\xC4\"/>", true,
         "<?xml encoding=\"UTF-8\"?><plate name=\"板材\"/>", "GBK whatever the declaration says"},
        {"\x81\x30\x81\x30<a/>", true, "\xC2\x80<a/>", "four-byte GB18030"},
        {"\xC3\xA9", true, "茅", "valid UTF-8 without \"<\" decodes as GBK when it can"},
        {"中", true, "中",
         "valid UTF-8 without \"<\" stays UTF-8 when GBK fails (lead byte at the end)"},
        {"中文", true, "涓\xEE\x85\x9F枃",
         "valid UTF-8 without \"<\" that GBK reads without fault is GBK (a private-use character "
         "in the middle)"},
        {"<a>\xB0\xE5\xB0", false,
         "无法解码输入 XML: invalid utf-8 sequence of 1 bytes from index 3",
         "GBK truncated: not UTF-8 either"},
        {"<a>\xB0\xE5\xE4", false,
         "无法解码输入 XML: invalid utf-8 sequence of 1 bytes from index 3",
         "the description covers the whole input"},
        {"<a>\xE4", false, "无法解码输入 XML: incomplete utf-8 byte sequence from index 3",
         "truncated in both encodings"},
        {"\xFF\xFE<\0a\0>\0"s, true, "<a>", "UTF-16LE with mark"},
        {"\xFE\xFF\0<\0a\0>"s, true, "<a>", "UTF-16BE with mark"},
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, true, "\xF0\x9F\x98\x80", "UTF-16LE surrogate pair"},
        {"\xFF\xFE", true, "", "UTF-16LE mark only"},
        {"\xFE\xFF", true, "", "UTF-16BE mark only"},
        {"\xFF\xFE<\0a"s, false, "无法解码输入 XML: invalid utf-8 sequence of 1 bytes from index 0",
         "UTF-16 with an odd byte, and the mark is not UTF-8"},
        {"\xFF\xFE\x00\xDC"s, false,
         "无法解码输入 XML: invalid utf-8 sequence of 1 bytes from index 0", "unpaired surrogate"},
        {"<\0a\0>\0"s, true, "<\0a\0>\0"s, "UTF-16 without mark is plain UTF-8"},
    };
    for (const InputCase& c : cases) {
        Result<std::string> got = decode_input(c.bytes);
        // A mismatch ends the test here, so the next line reads the text or the error according to
        // what the result holds.
        ASSERT_EQ(got.ok(), c.ok) << c.why;
        EXPECT_EQ(got.ok() ? got.value() : got.error(), c.expected) << c.why;
    }
}

}  // namespace
}  // namespace dravel
