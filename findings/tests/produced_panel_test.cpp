/*
 * Checks that a panel taken from the conversion's own record equals the panel read back from the
 * XML text the conversion wrote. Each list is converted once; for a converted panel the report
 * callback builds both views and turns them into text with the describe overloads. Judged keeps
 * the two texts at the same index, and expect_same_both_ways compares them pair by pair. The tests
 * feed it the fixture files on disk and then hand-written plates with odd values.
 */
#include "produced_panel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dravel/convert_document.h"
#include "read_panels.h"
#include "util/xml_outline.h"
#include "util/xml_reader.h"

namespace dravel::findings {
namespace {

// Every field of a panel as one text, numbers by their bits, so that two
// panels compare exactly and a difference shows where it is.
void describe(std::ostringstream& out, Point point) {
    // Bits tell apart what == or rounded decimals would blur: 0.0 and -0.0 give different
    // integers, while a NaN matches another NaN with the same bits.
    out << std::bit_cast<std::uint64_t>(point.x) << ',' << std::bit_cast<std::uint64_t>(point.y);
}

void describe(std::ostringstream& out, const std::vector<AttributeText>& attributes) {
    for (const AttributeText& attribute : attributes) {
        out << ' ' << attribute.name << "=[" << attribute.value << ']';
    }
}

void describe(std::ostringstream& out, const std::optional<VertexPath>& path, const char* name) {
    out << "\n  " << name;
    if (!path) {
        out << " absent";
        return;
    }
    describe(out, path->attributes);
    for (const PathVertex& vertex : path->vertices) {
        out << "\n    ";
        describe(out, vertex.point);
        out << " [" << vertex.line_type << "] [" << vertex.edge_text << ']';
    }
    for (const std::string& text : path->unreadable) out << "\n    unreadable [" << text << ']';
}

std::string describe(const PanelView& panel) {
    std::ostringstream out;
    // An absent text prints as absent and an empty one as [], so the two never compare equal.
    const auto optional = [&](const std::optional<std::string>& text) {
        out << (text ? "[" + *text + "]" : std::string("absent")) << ' ';
    };
    out << panel.number << " [" << panel.name << "] [" << panel.barcode0 << "] [" << panel.barcode1
        << "] [" << panel.material << "] ";
    for (const auto* text : {&panel.width, &panel.depth, &panel.thickness, &panel.cut_width,
                             &panel.cut_depth, &panel.fb_face}) {
        optional(*text);
    }
    for (const FaceView& face : panel.faces) {
        out << "\nface [" << face.index << "] [" << face.barcode << ']';
        describe(out, face.outline, "OutLine");
        describe(out, face.cutting_outline, "CuttingOutLine");
        describe(out, face.pl_outline, "PLOutLine");
        describe(out, face.cutting_pl_outline, "CuttingPLOutLine");
        // An inner line is a plain VertexPath; the call wraps a copy of it in a temporary
        // optional, so the absent branch is not reached from here.
        for (const VertexPath& line : face.inner_lines) describe(out, line, "PLInnerLine");
        for (const Feature& feature : face.features) {
            out << "\n  " << element_name(feature.kind) << " [" << feature.name << "] ";
            describe(out, feature.position);
            out << ' ' << std::bit_cast<std::uint64_t>(feature.size_x) << ' '
                << std::bit_cast<std::uint64_t>(feature.size_y) << ' ' << feature.angle << " ["
                << feature.problem << ']';
            describe(out, feature.attributes);
        }
    }
    return out.str();
}

// The panels as the findings take them from the conversion's record, next
// to the same panels read from the text the conversion wrote.
struct Judged {
    std::vector<std::string> produced;
    std::vector<std::string> read;
};

Judged judge_both_ways(const std::string& list) {
    Judged judged;
    // The sink accepts and drops the document's pieces, since the comparison uses only what the
    // report events carry.
    auto end = convert_with_report(
        list, Direction::forward, nullptr, [](std::string_view) { return success(); },
        [&](const ReportEvent& event) -> Result<void> {
            const auto* panel = std::get_if<PanelReport>(&event);
            if (panel == nullptr || panel->outcome != PanelOutcome::converted) return success();
            EXPECT_TRUE(panel->produced) << "panel " << panel->number << " lent no record";
            // The missing record has already failed the test; returning before either push keeps
            // the two lists paired and lets the conversion go on.
            if (!panel->produced) return success();
            // Both sides become strings inside the callback, so nothing kept in judged refers to
            // the event or to the local tree once it returns.
            judged.produced.push_back(describe(produced_panel(*panel->produced)));
            xml::Document tree;
            EXPECT_TRUE(xml::parse_fragment(panel->text, tree, xml::FragmentReading::check));
            const std::vector<PanelView> read = read_panels(tree);
            // The placeholder keeps the lists the same length when nothing is read back; it cannot
            // match a real description, which starts with the panel's number.
            judged.read.push_back(read.empty() ? std::string("no panel") : describe(read.front()));
            return success();
        });
    EXPECT_TRUE(end.ok()) << end.error();
    return judged;
}

void expect_same_both_ways(const std::string& list, const std::string& what) {
    const Judged judged = judge_both_ways(list);
    // ASSERT leaves only this helper, so the calling loop goes on to its next list; it also guards
    // the indexing of both vectors below.
    ASSERT_EQ(judged.produced.size(), judged.read.size()) << what;
    // Two empty lists would agree, so a list that converts nothing has to fail here.
    EXPECT_FALSE(judged.read.empty()) << what << ": no panel converted";
    for (std::size_t i = 0; i < judged.read.size(); ++i) {
        // The number counts converted panels from 1; a panel skipped for its outcome shifts it
        // against the position in the list.
        EXPECT_EQ(judged.produced[i], judged.read[i]) << what << ", panel " << i + 1;
    }
}

std::string plate(const std::string& attributes, const std::string& content) {
    return "<patchs><plate " + attributes + ">" + content + "</plate></patchs>";
}

// A closed 600 by 400 outline: each edge starts where the one before ended, and the last returns
// to (0,0,0). Only the first edge carries fb.
const std::string square =
    "<points><point startpoint=\"(0,0,0)\" endpoint=\"(0,400,0)\" fb=\"1\"/>"
    "<point startpoint=\"(0,400,0)\" endpoint=\"(600,400,0)\"/>"
    "<point startpoint=\"(600,400,0)\" endpoint=\"(600,0,0)\"/>"
    "<point startpoint=\"(600,0,0)\" endpoint=\"(0,0,0)\"/></points>";

TEST(ProducedPanel, ReadsAsTheWrittenTextOfEveryFixture) {
    const std::filesystem::path folder = CONVERTER_TEST_DATA_DIR "/plates";
    std::size_t lists = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string list((std::istreambuf_iterator<char>(file)), {});
        expect_same_both_ways(list, entry.path().filename().string());
        ++lists;
    }
    // A folder without .xml files would otherwise pass with nothing compared.
    EXPECT_GT(lists, 0U);
}

// Values that the written text changes or that cannot be read back as
// numbers: the record must give what the text gives.
TEST(ProducedPanel, ReadsAsTheWrittenTextOfOddValues) {
    // Each row is a list of one plate. 4.9e-324 and 1e-310 lie below the smallest normal double,
    // and 1e300 and -1e308 near the other end. The NaN vertex ends the edge with fb 2 and starts
    // the one with fb 3, so both neighbours are involved. The slot of the last row runs at y 450
    // from x 0 to 800, beyond the plate's 600 by 400, with no points given.
    const struct {
        const char* why;
        std::string list;
    } table[] = {
        {"line breaks and tabs in names read back as spaces",
         plate("platenickname=\"a&#10;b&#13;&#10;c&#13;d&#9;e\" numbercode=\"x&#10;y\" "
               "width=\"600\" depth=\"400\" height=\"18\"",
               square + "<holes><hole point=\"(50,30,0)\" direction=\"1\" diameter=\"5\" "
                        "depth=\"12\" holetag=\"t&#13;&#10;u\"/></holes>")},
        {"markup characters in names are escaped",
         plate("platenickname=\"&lt;a&amp;&quot;b&gt;\" width=\"600\" depth=\"400\" height=\"18\"",
               square)},
        {"numbers that are not finite", plate("width=\"NaN\" depth=\"inf\" height=\"-inf\"",
                                              square + "<holes><hole point=\"(nan,inf,0)\" "
                                                       "direction=\"1\" diameter=\"-5\" "
                                                       "depth=\"nan\"/></holes>")},
        {"negative sizes, negative zero, the far ends of the range",
         plate("width=\"1e300\" depth=\"-5\" height=\"4.9e-324\"",
               "<holes><hole point=\"(1e-310,-1e308,0)\" direction=\"1\" diameter=\"-3\" "
               "depth=\"2\"/><hole point=\"(0,250,9)\" direction=\"0\" "
               "drilldirection=\"(1,0,0)\" positionside=\"0\" diameter=\"-8\" depth=\"-30\"/>"
               "</holes>")},
        {"an unreadable vertex between edges of other texts and line types",
         plate("width=\"600\" depth=\"400\" height=\"18\"",
               "<points><point startpoint=\"(0,0,0)\" endpoint=\"(0,400,0)\" fb=\"1\"/>"
               "<point startpoint=\"(0,400,0)\" endpoint=\"(nan,400,0)\" fb=\"2\"/>"
               "<point startpoint=\"(nan,400,0)\" endpoint=\"(600,0,0)\" fb=\"3\"/>"
               "<point startpoint=\"(600,0,0)\" endpoint=\"(0,0,0)\" fb=\"3\"/></points>")},
        {"a plate without points",
         plate("width=\"600\" depth=\"400\" height=\"18\"",
               "<slottings><slotting slottingstartx=\"0\" slottingstarty=\"450\" "
               "slottingstartz=\"0\" slottingendx=\"800\" slottingendy=\"450\" "
               "slottingendz=\"0\" slottingwidth=\"-6\" slottingdepth=\"8\" "
               "drilldirection=\"(0,0,1)\" positionside=\"0\"/></slottings>")},
    };
    for (const auto& row : table) expect_same_both_ways(row.list, row.why);
}

}  // namespace
}  // namespace dravel::findings
