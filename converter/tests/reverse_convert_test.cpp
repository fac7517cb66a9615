/*
 * Checks the conversion from Sontrak XML to Mirelda XML together with its log, warnings, counts
 * and error texts. Most tests go through run, which calls convert_document and turns success or
 * failure into one Converted that can be compared field by field. The choice of panels is tested
 * twice: through whole conversions, and directly with select_panels and panel_key on a parsed
 * document. The last test calls convert_with_report instead, which delivers the document in
 * pieces.
 */
#include "sontrak_to_mirelda/reverse_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravel/convert_document.h"
#include "test_data.h"

namespace dravel {
namespace {

std::string read_data(const std::string& name) { return read_test_data("reverse/" + name); }

using Lines = std::vector<std::string>;

// What the reverse driver hands back, with the lines it logged.
struct Converted {
    // Stays empty on success. Tests check it first, because after a failure `output` and `log`
    // hold only their defaults.
    std::string error;
    ConversionResult output;
    Lines log;
};

// The `true` selects the reverse direction. Without a barcode list every panel is converted.
Converted run(std::string_view text, std::optional<BarcodeList> barcodes = std::nullopt) {
    Converted converted;
    auto output = convert_document(text, true, std::move(barcodes));
    if (output) {
        converted.output = std::move(output).value();
        // Has to read from `converted.output`, as `output` was moved from on the line above.
        converted.log = converted.output.log;
    } else {
        converted.error = output.error();
    }
    return converted;
}

// A panel without a name appears in its progress line under its position, counted from 1, here
// 板件2. The skip message that follows shows the name as it is, so it has empty quotes.
TEST(ReverseConvert, WholeDocumentsMatchByteForByte) {
    const struct {
        const char* input;
        const char* expected;
        Lines log;
        std::uint64_t converted;
        std::uint64_t total;
    } cases[] = {
        // A skipped panel (W 0, no Name) is logged, counted in total, not warned about.
        {"three_panels.sontrak.xml",
         "three_panels.mirelda.xml",
         {
             "找到 3 块板件，开始转换...",
             "  [1/3] 转换: 左侧板",
             "  [2/3] 转换: 板件2",
             "板件 '' 尺寸为0，跳过",
             "  [3/3] 转换: 背板",
             "转换完成: 成功 2/3 块",
         },
         2,
         3},
        // With every panel skipped the plate block is one empty line.
        {"all_skipped.sontrak.xml",
         "all_skipped.mirelda.xml",
         {
             "找到 2 块板件，开始转换...",
             "  [1/2] 转换: 层板",
             "板件 '层板' 尺寸为0，跳过",
             "  [2/2] 转换: 顶板",
             "板件 '顶板' 尺寸为0，跳过",
             "转换完成: 成功 0/2 块",
         },
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Converted result = run(read_data(c.input));
        // ASSERT leaves the whole test, so a failed conversion also ends the cases after it.
        ASSERT_EQ(result.error, "");
        // The texts must be identical, so a change of layout or attribute order in the output
        // fails as well.
        EXPECT_EQ(result.output.document, read_data(c.expected));
        EXPECT_EQ(result.log, c.log);
        EXPECT_TRUE(result.output.warnings.empty());
        EXPECT_EQ(result.output.converted, c.converted);
        EXPECT_EQ(result.output.total, c.total);
    }
}

TEST(ReverseConvert, BarcodeSelectionUsesTrimmedKeysAndIndexKeys) {
    const std::string input = read_data("three_panels.sontrak.xml");
    // The third panel's Barcode0 is blank, so its key is its index among all panels.
    Converted result = run(input, BarcodeList{"idx-2", "A001", "A001", "nobody"});
    ASSERT_EQ(result.error, "");
    // The header counts the list as given, 4 entries with the repeated A001 and the unmatched
    // "nobody", but only 2 panels are selected. They are converted in document order: 左侧板 comes
    // first although "idx-2" heads the list.
    EXPECT_EQ(result.log, (Lines{
                              "已选 2 块板件，开始转换（共指定 4 个条码）...",
                              "  [1/2] 转换: 左侧板",
                              "  [2/2] 转换: 背板",
                              "转换完成: 成功 2/2 块",
                          }));
    // Equal to the result for the whole document, because the one panel not selected has size 0
    // and adds no plate there either.
    EXPECT_EQ(result.output.document, read_data("three_panels.mirelda.xml"));

    // The skipped panel counts in `total` but gives no warning.
    result = run(input, BarcodeList{"A002"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.output.converted, 0u);
    // `total` counts the selected panels, 1 here, and not the 3 in the document.
    EXPECT_EQ(result.output.total, 1u);
    EXPECT_TRUE(result.output.warnings.empty());

    // An empty list selects everything, like no list.
    result = run(input, BarcodeList{});
    ASSERT_EQ(result.error, "");
    // The wording tells the two modes apart: a run with a selection starts with 已选, one without
    // starts with 找到.
    EXPECT_EQ(result.log.front(), "找到 3 块板件，开始转换...");
}

TEST(ReverseConvert, ConversionEntryDecodesAndCollectsTheLog) {
    const std::string input = read_data("three_panels.sontrak.xml");
    // The three leading bytes are the UTF-8 byte order mark. It must not affect the result, which
    // is compared below with a run on the same text without it.
    auto result = convert_document("\xEF\xBB\xBF" + input, true, BarcodeList{"A001"});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().log, (Lines{
                                      "已选 1 块板件，开始转换（共指定 1 个条码）...",
                                      "  [1/1] 转换: 左侧板",
                                      "转换完成: 成功 1/1 块",
                                  }));
    EXPECT_EQ(result.value().document, run(input, BarcodeList{"A001"}).output.document);
    EXPECT_TRUE(result.value().warnings.empty());
    EXPECT_EQ(result.value().converted, 1u);
    EXPECT_EQ(result.value().total, 1u);
}

TEST(SelectPanels, KeysAndSelection) {
    // Panels are found at any depth and numbered from 0 in document order: the root is 0, the one
    // inside `deep` is 2 and the last is 5. `deep` and `PanelProducX` take no number. The
    // ideographic space U+3000 counts as blank, so panel 3 gets an index key.
    const std::string text = R"(<PanelProduc Barcode0=" B0 ">
        <x:PanelProduc xmlns:x="urn:x" Barcode0="B1"/>
        <deep><PanelProduc/></deep>
        <PanelProduc Barcode0="&#x3000;"/>
        <PanelProduc p:Barcode0="B4" xmlns:p="urn:p"/>
        <PanelProducX Barcode0="B5"/>
        <PanelProduc Barcode0="B1"/>
      </PanelProduc>)";
    auto document = xml::parse_document(text);
    ASSERT_TRUE(document.ok()) << document.error();
    const xml::Document& doc = document.value();

    std::vector<std::string> keys;
    for (const xml::Node panel : select_panels(doc, std::nullopt)) {
        // The size is read before push_back changes it, so it equals the index of this panel among
        // all panels.
        keys.push_back(panel_key(panel, keys.size()));
    }
    // The root counts, namespaces do not matter, and a prefixed Barcode0 is not Barcode0.
    EXPECT_EQ(keys, (Lines{"B0", "B1", "idx-2", "idx-3", "idx-4", "B1"}));

    // "idx-5" selects nothing because panel 5 has the barcode B1, and an index key exists only
    // where the barcode is blank or absent. Upper and lower case differ, so "b0" does not match
    // B0.
    const struct {
        BarcodeList barcodes;
        std::size_t selected;
    } cases[] = {
        {{" B0 "}, 0},                         // list entries are compared untrimmed
        {{"B0"}, 1},          {{"B1"}, 2},     // every panel with the key
        {{"idx-3", "B0"}, 2}, {{"idx-5"}, 0},  // indexes count panels, not elements
        {{"b0"}, 0},          {{}, 6},
    };
    for (const auto& c : cases) {
        // The test for an empty list comes first because front() needs at least one element.
        SCOPED_TRACE(c.barcodes.empty() ? "(empty)" : c.barcodes.front());
        EXPECT_EQ(select_panels(doc, c.barcodes).size(), c.selected);
    }
}

// A document without panels and a list that matches none give the same error. The second row gets
// there because " A" is not trimmed while the panel's key is "A". Unlike "nobody" above, which was
// ignored beside matching entries, a list without any match is a failure.
TEST(ReverseConvert, Failures) {
    const struct {
        const char* input;
        std::optional<BarcodeList> barcodes;
        const char* error;
    } cases[] = {
        {R"(<patchs><patch><plates><plate width="600" depth="400"/></plates></patch></patchs>)",
         std::nullopt, "未找到任何板件 (<PanelProduc>) 数据"},
        {R"(<ProducData_ExpXML><PanelProduc Barcode0="A" W="1" D="1"/></ProducData_ExpXML>)",
         BarcodeList{" A"}, "未找到任何板件 (<PanelProduc>) 数据"},
        {"<ProducData_ExpXML>", std::nullopt,
         "XML 解析失败: the root node was opened but never closed"},
        {"<!DOCTYPE x><x/>", std::nullopt, "XML 解析失败: XML with DTD detected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(run(c.input, c.barcodes).error, c.error);
    }
}

// W is 0, so the run reaches the skip message as well as the progress lines, and must get through
// both with an empty report sink.
TEST(ReverseConvert, RunsWithoutAReportSink) {
    std::string document;
    auto end = convert_with_report(R"(<PanelProduc Barcode0="A" W="0" D="1"/>)",
                                   {.direction = Direction::reverse, .barcodes = BarcodeList{"A"}},
                                   [&document](std::string_view piece) {
                                       // The pieces are appended in the order they arrive, and
                                       // success() lets the conversion go on.
                                       document += piece;
                                       return success();
                                   },
                                   ReportSink{});
    ASSERT_TRUE(end.ok()) << end.error();
    EXPECT_EQ(end.value().converted, 0u);
    EXPECT_EQ(end.value().total, 1u);
    // The document is still written to its closing tag although no panel was converted.
    EXPECT_TRUE(document.ends_with("</patchs>\n"));
}

}  // namespace
}  // namespace dravel
