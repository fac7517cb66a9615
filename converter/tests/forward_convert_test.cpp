/*
 * Runs small plate documents through the forward conversion and checks the output text, the log,
 * the warnings and the counts. The text is parsed, select_plates picks the plates by the keys
 * plate_key gives them, and each one with a size is turned into panel text between the lines of
 * the envelope. Plates without a size are skipped with a warning and still count in the total. The
 * selection functions are also tested alone, on parsed documents whose source text must stay
 * alive.
 */
#include "mirelda_to_sontrak/forward_convert.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "dravel/convert_document.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "noted_lines.h"

namespace dravel {
namespace {

const std::string declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
// What comes out when no plate is converted. There is no line feed after the closing tag.
const std::string envelope =
    declaration + "\n<ProducData_ExpXML Version=\"2\">\n</ProducData_ExpXML>";

// The plates sit three elements deep, after patchs, patch and plates, so the first one has node
// index 3. The barcode test relies on that.
std::string in_patchs(const std::string& plates) {
    return "<patchs><patch><plates>" + plates + "</plates><bigplates/></patch></patchs>";
}

// The log is held separately so that tests can read it whether or not the conversion succeeded.
struct DriverRun {
    Result<ConversionResult> output;
    std::vector<std::string> log;
};

DriverRun run_forward(const std::string& text, std::optional<BarcodeList> barcodes = std::nullopt) {
    auto output = convert_document(text, false, std::move(barcodes));
    std::vector<std::string> log;
    // The log is part of a successful result; after a failure it stays empty.
    if (output) log = output.value().log;
    return {std::move(output), std::move(log)};
}

// The document alone, with nobody listening to the report.
Result<std::string> quiet_document(std::string_view text, Direction direction) {
    std::string document;
    // The piece sink accepts everything, so an error in `end` comes from the conversion itself.
    auto end = convert_with_report(
        text, {.direction = direction},
        [&document](std::string_view piece) {
            document += piece;
            return success();
        },
        ReportSink{});
    if (!end) return std::move(end).take_error();
    return document;
}

// The document's views point into `text`, which must outlive it.
xml::Document parse(const std::string& text) {
    auto document = xml::parse_document(text);
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(document.ok()) << document.error();
    return std::move(document).value();
}
// Rejects a temporary string at compile time, since the document would point into text that is
// gone after the call.
xml::Document parse(std::string&&) = delete;

// A name is used as it stands, spaces included. An empty or missing one is replaced by 板件 and the
// position counted from 1, and a missing size counts as 0.
TEST(ForwardConvert, NamesAndSkipsPlatesWithoutSize) {
    // " 600" is read raw, so it does not convert and counts as 0.
    const std::string text = in_patchs(R"(<plate platenickname=" 顶板 " width="0" depth="400"/>)"
                                       R"(<plate platenickname="" width=" 600" depth="400"/>)"
                                       R"(<plate width="600" depth="0"/>)"
                                       R"(<plate width="600"/>)");
    const DriverRun run = run_forward(text);
    ASSERT_TRUE(run.output.ok()) << run.output.error();
    const ConversionResult& output = run.output.value();

    EXPECT_EQ(output.document, envelope);
    EXPECT_EQ(output.converted, 0u);
    EXPECT_EQ(output.total, 4u);
    EXPECT_EQ(output.warnings, (std::vector<std::string>{
                                   "板件 ' 顶板 ' 尺寸为0，跳过",
                                   "板件 '板件2' 尺寸为0，跳过",
                                   "板件 '板件3' 尺寸为0，跳过",
                                   "板件 '板件4' 尺寸为0，跳过",
                               }));
    // The skipping itself is told in the warnings, not in the log, which shows the start line of
    // each plate and the final count.
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "找到 4 块板件，开始转换...",
                           "  [1/4] 转换:  顶板 ",
                           "  [2/4] 转换: 板件2",
                           "  [3/4] 转换: 板件3",
                           "  [4/4] 转换: 板件4",
                           "转换完成: 成功 0/4 块",
                       }));
}

// The driver's own lines frame whatever the per-plate conversion reports, and
// its panel texts stand between the envelope lines in plate order. NaN and
// negative sizes are not 0 and reach the per-plate conversion.
TEST(ForwardConvert, FramesThePerPlateConversionInOrder) {
    const std::string text =
        in_patchs(R"(<plate platenickname="A" width="600" depth="400" height="18">)"
                  R"(<points><point x="0" y="0"/><point x="600" y="0"/><point x="600" y="400"/>)"
                  R"(<point x="0" y="400"/></points></plate>)"
                  R"(<plate platenickname="B" width="600" depth="0"/>)"
                  R"(<plate platenickname="C" width="NaN" depth="-5"/>)");
    const xml::Document document = parse(text);
    const std::vector<xml::Node> plates = select_plates(document, std::nullopt);
    ASSERT_EQ(plates.size(), 3u);

    // The expected log is built by calling convert_plate directly with the sizes the driver should
    // read. The test thus checks the order and the framing without fixing the wording of the notes
    // for each plate.
    std::vector<std::string> expected_log{"找到 3 块板件，开始转换...", "  [1/3] 转换: A"};
    Logged first_notes;
    const PanelText first = convert_plate(plates[0], 600, 400, first_notes.sink());
    for (std::string& line : first_notes.lines("A")) expected_log.push_back(std::move(line));
    expected_log.emplace_back("  [2/3] 转换: B");
    expected_log.emplace_back("  [3/3] 转换: C");
    Logged third_notes;
    // The width attribute "NaN" has to arrive as a real NaN and the depth as −5, so the same
    // values are passed here.
    const PanelText third =
        convert_plate(plates[2], std::numeric_limits<double>::quiet_NaN(), -5, third_notes.sink());
    for (std::string& line : third_notes.lines("C")) expected_log.push_back(std::move(line));

    // Both panels must have converted, or their empty texts would make the comparison below
    // meaningless.
    ASSERT_EQ(first.result.outcome, PanelOutcome::converted);
    ASSERT_EQ(third.result.outcome, PanelOutcome::converted);
    // Plate B leaves no trace between the two panels, not even an empty line.
    const std::vector<std::string> lines{declaration, R"(<ProducData_ExpXML Version="2">)",
                                         first.text, third.text, "</ProducData_ExpXML>"};
    const std::vector<std::string> expected_warnings{"板件 'B' 尺寸为0，跳过"};
    const std::uint64_t converted = 2;
    expected_log.emplace_back("转换完成: 成功 2/3 块");

    const DriverRun run = run_forward(text);
    ASSERT_TRUE(run.output.ok()) << run.output.error();
    EXPECT_EQ(run.log, expected_log);
    EXPECT_EQ(run.output.value().document, join_lines(lines, "\n"));
    EXPECT_EQ(run.output.value().warnings, expected_warnings);
    EXPECT_EQ(run.output.value().converted, converted);
    EXPECT_EQ(run.output.value().total, 3u);

    // Without a report sink nothing is reported, and the document is the same.
    const auto quiet = quiet_document(text, Direction::forward);
    // The quiet run goes through convert_with_report with an empty report sink, and its pieces
    // joined together must equal the collected document.
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(quiet.value(), run.output.value().document);
}

TEST(ForwardConvert, Failures) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Element names are matched whole and with their case, so neither <plates> nor <Plate> counts
    // as a plate. The position 2:3 is the third column of the second line, after two spaces.
    const Case cases[] = {
        {"<!DOCTYPE patchs>\n<patchs/>", "XML 解析失败: XML with DTD detected"},
        {"", "XML 解析失败: the document does not have a root node"},
        {"<patchs>\n  </plates>", "XML 解析失败: expected 'patchs' tag, not 'plates' at 2:3"},
        {in_patchs(""), "未找到任何板件 (<plate>) 数据"},
        {"<patchs><plates/><Plate/></patchs>", "未找到任何板件 (<plate>) 数据"},
    };
    for (const Case& c : cases) {
        const DriverRun run = run_forward(c.text);
        ASSERT_FALSE(run.output.ok()) << c.text;
        EXPECT_EQ(run.output.error(), c.error) << c.text;
        EXPECT_TRUE(run.log.empty()) << c.text;
    }
}

TEST(SelectPlates, FindsPlatesAnywhereIncludingTheRoot) {
    // The root can itself be a plate and hold others. The prefixed x:plate is found by its local
    // name, and the order is that of the opening tags.
    const std::string text =
        R"(<plate numbercode="root"><x:plate xmlns:x="urn:x" numbercode="inner"/>)"
        R"(<other><plate numbercode="deep"/></other></plate>)";
    const xml::Document document = parse(text);
    std::vector<std::string> keys;
    for (const xml::Node plate : select_plates(document, std::nullopt)) {
        // These plates have a numbercode, so the index passed for the fallback key does not
        // matter.
        keys.push_back(plate_key(plate, 0));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"root", "inner", "deep"}));

    // The driver accepts a plate as the root as well and numbers it 1.
    const DriverRun run = run_forward(R"(<plate width="0" depth="1"/>)");
    ASSERT_TRUE(run.output.ok());
    EXPECT_EQ(run.output.value().warnings, std::vector<std::string>{"板件 '板件1' 尺寸为0，跳过"});
}

// The attributes are looked up in the order numbercode, newnumbercode, platenumber. The first one
// present decides even when it is empty after trimming; the key is then "idx-" and the position
// counted from 0.
TEST(PlateKey, FirstPresentAttributeDecidesTrimmedOrIndex) {
    const std::string text =
        "<plates>"
        R"(<plate numbercode=" A1 " newnumbercode="N" platenumber="P"/>)"
        R"(<plate numbercode="" platenumber="P"/>)"  // present but empty: no fallback
        R"(<plate newnumbercode="N" platenumber="P"/>)"
        R"(<plate platenumber="&#x3000;P&#9;"/>)"
        R"(<plate numbercode="&#x3000;"/>)"
        "<plate/>"
        R"(<plate p:numbercode="Q" xmlns:p="urn:p"/>)"  // prefixed attributes are not looked at
        "</plates>";
    const xml::Document document = parse(text);
    const std::vector<xml::Node> plates = select_plates(document, std::nullopt);
    ASSERT_EQ(plates.size(), 7u);
    // The fourth plate gives P because trimming removes the ideographic space and the tab. The
    // fifth holds nothing but such a space, so its key becomes idx-4.
    const char* expected[] = {"A1", "idx-1", "N", "P", "idx-4", "idx-5", "idx-6"};
    for (std::size_t i = 0; i < plates.size(); ++i) {
        EXPECT_EQ(plate_key(plates[i], i), expected[i]) << i;
    }
}

TEST(SelectPlates, BarcodesSelectByExactKeyInDocumentOrder) {
    const std::string text = in_patchs(
        R"(<plate numbercode="B"/><plate numbercode=" A "/><plate numbercode="B"/><plate/>)");
    const xml::Document document = parse(text);
    const auto keys_of = [&](const std::optional<BarcodeList>& barcodes) {
        std::vector<std::string> keys;
        for (const xml::Node plate : select_plates(document, barcodes)) {
            // The fallback index is fixed at 0 here, so a plate without a code shows as idx-0
            // whatever its position; the node index after the "@" tells which plate it is.
            keys.push_back(plate_key(plate, 0) + "@" + integer_text(plate.index()));
        }
        return keys;
    };
    // The result follows the document and not the list, and both plates with code B are taken. The
    // plate at position 3 matches "idx-3" and has node index 6, printed as idx-0@6.
    EXPECT_EQ(keys_of(BarcodeList{"idx-3", "B"}),
              (std::vector<std::string>{"B@3", "B@5", "idx-0@6"}));
    // Entries are compared as they stand.
    EXPECT_TRUE(keys_of(BarcodeList{" A "}).empty());
    // An empty list means no selection, the same as no list at all.
    EXPECT_EQ(keys_of(BarcodeList{}).size(), 4u);
    EXPECT_EQ(keys_of(std::nullopt).size(), 4u);
}

TEST(ForwardConvert, BarcodeSelectionMessages) {
    const std::string text = in_patchs(
        R"(<plate numbercode="B" width="0" depth="1"/><plate numbercode="C" width="0" depth="1"/>)");

    // Duplicates are counted.
    const DriverRun selected = run_forward(text, BarcodeList{"C", "C", "none"});
    ASSERT_TRUE(selected.output.ok());
    // Three codes were given although one plate matches. A code that matches nothing, like "none",
    // is no error as long as another one does.
    EXPECT_EQ(selected.log.front(), "已选 1 块板件，开始转换（共指定 3 个条码）...");
    EXPECT_EQ(selected.log.back(), "转换完成: 成功 0/1 块");
    // The substitute name counts within the selection: C is the second plate of the document but
    // the first one selected, hence 板件1.
    EXPECT_EQ(selected.output.value().warnings,
              std::vector<std::string>{"板件 '板件1' 尺寸为0，跳过"});

    // An empty list also brings back the message for an unselected run.
    const DriverRun all = run_forward(text, BarcodeList{});
    ASSERT_TRUE(all.output.ok());
    EXPECT_EQ(all.log.front(), "找到 2 块板件，开始转换...");
    EXPECT_EQ(all.output.value().total, 2u);

    const DriverRun none = run_forward(text, BarcodeList{"X"});
    ASSERT_FALSE(none.output.ok());
    // The text is the same as for a document without plates.
    EXPECT_EQ(none.output.error(), "未找到任何板件 (<plate>) 数据");
}

TEST(ConvertDocument, CollectsTheLogAndPassesErrorsThrough) {
    const std::string text = in_patchs(R"(<plate platenickname="A" width="0" depth="1"/>)");
    auto result = convert_document(text, false, BarcodeList{});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().document, envelope);
    // Lines are collected in the order they were reported, with the summary last.
    EXPECT_EQ(result.value().log, (std::vector<std::string>{
                                      "找到 1 块板件，开始转换...",
                                      "  [1/1] 转换: A",
                                      "转换完成: 成功 0/1 块",
                                  }));
    EXPECT_EQ(result.value().warnings, std::vector<std::string>{"板件 'A' 尺寸为0，跳过"});
    EXPECT_EQ(result.value().total, 1u);

    // A UTF-8 mark followed by a broken byte: the decoder's text alone.
    auto undecodable = convert_document("\xEF\xBB\xBF<a>\xFF", false, std::nullopt);
    ASSERT_FALSE(undecodable.ok());
    // Index 3 counts from after the mark, since "<a>" fills 0 to 2, and no prefix is added.
    EXPECT_EQ(undecodable.error(), "invalid utf-8 sequence of 1 bytes from index 3");
}

}  // namespace
}  // namespace dravel
