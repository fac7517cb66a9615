#include "mirelda_to_sontrak/convert_plate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dravel/convert_document.h"
#include "noted_lines.h"
#include "test_data.h"
#include "util/xml_reader.h"

namespace dravel {
namespace {

using test::expect_same_lines;
using test::read_whole_file;
using test::split_lines;

// Expected files end with a line feed like any text file; the converted
// text does not.
std::vector<std::string> expected_lines(const std::string& path) {
    std::vector<std::string> lines = split_lines(read_whole_file(path));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

struct Converted {
    std::optional<std::string> text;
    std::vector<std::string> log;
};

Converted convert_first_plate(const std::string& document_text, bool with_log = true) {
    Converted out;
    const test::ParsedXml xml(document_text);
    const xml::Node plate = xml.first("plate");
    if (!plate) return out;
    Logged logged;
    PanelText converted = convert_plate(plate, plate.number("width"), plate.number("depth"),
                                        with_log ? logged.sink() : nullptr);
    if (converted.result.outcome == PanelOutcome::converted) out.text = std::move(converted.text);
    out.log = logged.lines(plate.value("platenickname"));
    return out;
}

// Each fixture holds one plate; NAME.expected is its PanelProduc text and
// NAME.log the lines it reports, both worked out by hand.
TEST(ConvertPlate, Fixtures) {
    const char* const fixtures[] = {
        "plain_rectangle_with_banding",      // default outline, banding inset, remark
        "holes_on_both_faces",               // both faces written, back mirrored
        "all_back_drills_on_shelf",          // turned over sideways
        "all_back_machining_on_side_panel",  // turned over endwise, outline re-oriented
        "grooves_of_every_kind",             // round slots, slots, cut-outs, inner lines, repeats
        "outline_with_arcs",                 // true arc and a polyline arc, cut inwards
    };
    for (const std::string name : fixtures) {
        SCOPED_TRACE(name);
        const std::string base = std::string(DRAVEL_TEST_DATA_DIR) + "/plates/" + name;
        const Converted out = convert_first_plate(read_whole_file(base + ".xml"));
        ASSERT_TRUE(out.text.has_value());
        EXPECT_NE(out.text->back(), '\n');
        expect_same_lines(split_lines(*out.text), expected_lines(base + ".expected"), "text");
        expect_same_lines(out.log, expected_lines(base + ".log"), "log");

        // The log sink changes nothing but the messages.
        const Converted quiet = convert_first_plate(read_whole_file(base + ".xml"), false);
        EXPECT_EQ(quiet.text, out.text);
    }
}

TEST(ConvertPlate, ZeroSizeGivesNothingAndReadsNothing) {
    const std::string plate =
        "<plate platenickname=\"空\" height=\"18\"><holes><hole point=\"(1,1,18)\" direction=\"1\" "
        "drilldirection=\"(0,0,-1)\"/></holes><slottings><slotting drilldirection=\"(0,0,1)\"/>"
        "</slottings></plate>";
    Logged logged;
    const PanelNotes sink = logged.sink();
    auto parsed = xml::parse_document(plate);
    ASSERT_TRUE(parsed.ok());
    const xml::Node element(parsed.value(), 0);
    const struct {
        double width;
        double depth;
        PanelOutcome outcome;
        bool zero_width;
        bool zero_depth;
    } cases[] = {
        {0, 400, PanelOutcome::zero_size, true, false},
        {600, -0.0, PanelOutcome::zero_size, false, true},
        {-0.0, 0, PanelOutcome::zero_size, true, true},
        // Not a number is not zero: the plate converts.
        {std::nan(""), 400, PanelOutcome::converted, false, false},
    };
    for (const auto& c : cases) {
        const PanelText converted = convert_plate(element, c.width, c.depth, sink);
        EXPECT_EQ(converted.result.outcome, c.outcome) << c.width << " x " << c.depth;
        EXPECT_EQ(converted.result.zero_width, c.zero_width) << c.width << " x " << c.depth;
        EXPECT_EQ(converted.result.zero_depth, c.zero_depth) << c.width << " x " << c.depth;
        // A plate that does not convert leaves no text and notes nothing.
        if (c.outcome != PanelOutcome::converted) {
            EXPECT_TRUE(converted.text.empty());
            EXPECT_TRUE(logged.notes.empty());
        }
    }
}

TEST(ConvertPlate, BackFaceTakesTheFrontBarcodeWhenItHasNoneOfItsOwn) {
    const std::string plate =
        "<plate numbercode=\"F&amp;1\" numbercode1=\"\" width=\"600\" depth=\"400\" height=\"18\">"
        "<holes>"
        "<hole point=\"(1,1,9)\" direction=\"0\" positionside=\"1\"/></holes></plate>";
    const Converted out = convert_first_plate(plate);
    ASSERT_TRUE(out.text.has_value());
    EXPECT_NE(out.text->find("    <PanelFace Index=\"5\" Barcode=\"F&amp;1\">"), std::string::npos);
    // A horizontal drill on the back is mirrored and the back face written.
    EXPECT_EQ(out.log, std::vector<std::string>{"   几何检测: '' 反面孔槽 X 镜像 (W−x)"});
}

// The whole document for one fixture: the envelope round the worked-out panel.
TEST(ConvertPlate, WholeDocumentIsTheEnvelopeRoundThePanel) {
    const std::string base = std::string(DRAVEL_TEST_DATA_DIR) + "/plates/holes_on_both_faces";
    std::string panel = read_whole_file(base + ".expected");
    ASSERT_FALSE(panel.empty());
    panel.pop_back();  // the file's own final line feed
    const auto result = convert_document(read_whole_file(base + ".xml"), false, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().document,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<ProducData_ExpXML Version=\"2\">\n" +
                  panel + "\n</ProducData_ExpXML>");
}

// The bundled sample converts completely, and its GBK copy to the same text.
TEST(ConvertPlate, SamplePanelListInBothEncodings) {
    const std::string examples = std::string(DRAVEL_TEST_DATA_DIR) + "/../../../examples/";
    const auto utf8 =
        convert_document(read_whole_file(examples + "panels.xml"), false, std::nullopt);
    const auto gbk =
        convert_document(read_whole_file(examples + "panels-gbk.xml"), false, std::nullopt);
    ASSERT_TRUE(utf8.ok()) << utf8.error();
    ASSERT_TRUE(gbk.ok()) << gbk.error();
    EXPECT_EQ(utf8.value().converted, 8u);
    EXPECT_EQ(utf8.value().total, 8u);
    EXPECT_EQ(gbk.value().document, utf8.value().document);
    EXPECT_EQ(gbk.value().log, utf8.value().log);
    EXPECT_NE(utf8.value().document.find("Name=\"抽屉底板\""), std::string::npos);
}

}  // namespace
}  // namespace dravel
