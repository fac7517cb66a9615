#include "tool/barcode_list.h"

#include <gtest/gtest.h>

namespace dravel::tool {
namespace {

using Barcodes = std::vector<std::string>;

TEST(BarcodeList, OneBarcodePerLineWithoutCommentsBlanksAndSurroundingSpace) {
    struct Case {
        std::string_view bytes;
        Barcodes expected;
    };
    const Case cases[] = {
        {"A1\nB2\n", {"A1", "B2"}},
        {"A1\r\nB2", {"A1", "B2"}},  // Windows line ends, no final line end
        {"\xEF\xBB\xBF"
         "A1\n",
         {"A1"}},  // byte-order mark of Notepad
        {"# 返工板件\n\n  A1  \n\tB2 # 门板\n", {"A1", "B2"}},
        {"\xE3\x80\x80"
         "侧板-7\xE3\x80\x80\n",
         {"侧板-7"}},        // ideographic spaces trimmed like keys
        {"A 1\n", {"A 1"}},  // inner space belongs to the barcode
        {"", {}},
        {"#only a comment\n   \n", {}},
    };
    for (const Case& c : cases) {
        auto barcodes = parse_barcode_list(c.bytes);
        ASSERT_TRUE(barcodes.ok()) << c.bytes;
        EXPECT_EQ(barcodes.value(), c.expected) << c.bytes;
    }
}

TEST(BarcodeList, DecodedLikeJobFiles) {
    struct Case {
        std::string_view bytes;
        Barcodes expected;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        // GBK ("ANSI" in Notepad): 板 is B0 E5.
        {"A1\nB2\n\xB0\xE5-3\n"sv, {"A1", "B2", "板-3"}},
        // UTF-16 with a byte-order mark ("Unicode" in Notepad), both byte orders.
        {"\xFF\xFE"
         "A\0"
         "1\0"
         "\r\0\n\0"
         "#\0"
         "x\0"
         "\n\0"
         "\x7F\x67"
         "\n\0"sv,
         {"A1", "板"}},
        {"\xFE\xFF"
         "\0A"
         "\0"
         "1"
         "\0\n"
         "\0B"sv,
         {"A1", "B"}},
    };
    for (const Case& c : cases) {
        auto barcodes = parse_barcode_list(c.bytes);
        ASSERT_TRUE(barcodes.ok()) << barcodes.error();
        EXPECT_EQ(barcodes.value(), c.expected);
    }
}

// UTF-16 saved without a byte-order mark is told by where its zero bytes
// stand, never read as letters with NULs between them.
TEST(BarcodeList, Utf16WithoutMarkRecognisedOrRefused) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, Barcodes> decoded[] = {
        {"C\0L\0E\0A\0N\0"
         "0\0"
         "5\0\r\0\n\0\x7F\x67\n\0"sv,
         {"CLEAN05", "板"}},
        {"\0C\0L\0\n\0"
         "1"sv,
         {"CL", "1"}},
    };
    for (const auto& [bytes, expected] : decoded) {
        auto barcodes = parse_barcode_list(bytes);
        ASSERT_TRUE(barcodes.ok()) << barcodes.error();
        EXPECT_EQ(barcodes.value(), expected);
    }
    // Zero bytes that fit neither byte order: an odd length, or both places.
    for (const std::string_view bytes : {"C\0L\0E"sv, "C\0\0L"sv}) {
        auto refused = parse_barcode_list(bytes);
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().find("没有字节顺序标记（BOM）的 UTF-16"), std::string::npos);
    }
}

}  // namespace
}  // namespace dravel::tool
