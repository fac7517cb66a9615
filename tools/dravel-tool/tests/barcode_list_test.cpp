#include "barcode_list.h"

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

TEST(BarcodeList, NamesTheLineThatIsNotUtf8) {
    auto barcodes = parse_barcode_list("A1\nB2\n\xB0\xE5\n");  // GBK, not UTF-8
    ASSERT_FALSE(barcodes.ok());
    EXPECT_EQ(barcodes.error(), "第 3 行不是有效的 UTF-8 文本");
}

}  // namespace
}  // namespace dravel::tool
