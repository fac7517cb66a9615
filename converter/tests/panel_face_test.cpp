/*
 * Checks the XML text written for one panel face. Small helpers build outlines and drill records,
 * face_text lays the face out and writes it, and the text is then either compared whole, with a
 * stored file or a literal, or split into lines of which only the relevant ones are examined. The
 * cases cover drills, slots, inner lines, through contours and the pairing of outline vertices
 * with cutting points, along with NaN and infinite input.
 */
#include "mirelda_to_sontrak/panel_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "test_data.h"

namespace dravel {
namespace {

using test::split_lines;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Expected texts are kept with the one line feed an editor adds at the end.
std::string expected_text(const std::string& name) {
    // Binary mode keeps the stored line ends as they are on every platform.
    std::ifstream file(std::string(DRAVEL_TEST_DATA_DIR) + "/panel_face/" + name, std::ios::binary);
    // A file that cannot be opened is reported but does not stop the test; the text is then empty
    // and the comparison fails as well.
    EXPECT_TRUE(file) << "missing " << name;
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // Just one line feed is taken off, so a second one at the end of the stored file would still
    // count as a difference.
    if (text.ends_with('\n')) text.pop_back();
    return text;
}

// The face laid out on the outline, then written.
std::string face_text(Face face, const char* barcode, const FaceFeatures& features,
                      const Outline& outline, const Contour& cutting) {
    return write_panel_face(lay_out_face(face, barcode, features, outline, cutting));
}

void expect_same_lines(const std::string& actual, const std::string& expected) {
    // The end is checked on the whole text, before it is split into lines. The call below goes to
    // the helper in the test namespace, not back to this function.
    EXPECT_FALSE(actual.ends_with('\n')) << "no line feed after the last line";
    test::expect_same_lines(split_lines(actual), split_lines(expected), "PanelFace");
}

// The edge text comes out as the FB attribute of a PLOutLine vertex and the line type as its
// LineType.
OutlineVertex vertex(const char* edge_text, double x, double y, const char* line_type = "0") {
    return OutlineVertex{{x, y}, edge_text, line_type, std::nullopt};
}

// An outline whose edges all carry the text "1" and line type "0".
Outline plain_outline(const Contour& points) {
    Outline outline;
    for (const Point& point : points) outline.push_back({point, "1", "0", std::nullopt});
    return outline;
}

// NOLINTNEXTLINE(readability-function-size): one parameter for each field of the record
DrillRecord drill(const char* direction, const char* name, double x, double y, double z,
                  double diameter, double depth, double dx, double dy, double dz) {
    // The direction goes in as raw text, so a test can also pass padded or empty text through the
    // same parsing.
    return DrillRecord{
        drill_direction_from_text(direction), name, x, y, z, diameter, depth, dx, dy, dz};
}

// Counter-clockwise with y pointing up, so its signed area is positive. The tests of inner lines
// depend on this order.
const Contour square_outline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(PanelFace, PlainRectangle) {
    // The y of -0.0 is deliberate, because the sign of a zero shows in the written text. The
    // barcode holds an ampersand, which has to be escaped in an XML attribute.
    const Outline outline = {vertex("1", 0, 400), vertex("1", 0, -0.0), vertex("2", 600, -0.0),
                             vertex("2", 600, 400)};
    const Contour cutting = {{1, 400}, {1, 0}, {598, 0}, {598, 400}};
    expect_same_lines(face_text(Face::front, "B&1", FaceFeatures{}, outline, cutting),
                      expected_text("plain_rectangle.txt"));
}

TEST(PanelFace, DrillsOfBothDirectionsAndSlotsWithoutOutline) {
    // The directions include "1 " and an empty text, which equal neither "0" nor "1", so the
    // stored text also fixes what becomes of such drills.
    FaceFeatures features;
    features.drills = {
        drill("0", "孔1", 0, -50, 9, 8, 30, 1, 0, 0),
        drill("1", "开孔A7", 10, -20, 0, 5, 12, 0, 0, 1),
        drill("1 ", "padded direction", 1, 1, 1, 1, 1, 0, 0, 1),
        drill("1", "A<&\"", 1.001, -0.0, 0, 35, 13.5, 0, 0, -1),
        drill("0", "孔", 600, -100, 8, 8, 25, -1, 0, 0),
        drill("", "no direction", 1, 1, 1, 1, 1, 0, 0, 1),
        drill("0", "孔2", 300, 0, 9.5, 8, 30, 0, -1, 0),
    };
    // As a double, 0.1 + 0.2 is 0.30000000000000004, so the stored text also fixes how this value
    // is rounded.
    features.slots = {
        SlotRecord{"开槽", 50, -10, 100, 6, 8, 0},
        SlotRecord{"开槽", 5, -25, 0, 6.5, 0.1 + 0.2, 270},
    };
    expect_same_lines(face_text(Face::back, "", features, Outline{}, Contour{}),
                      expected_text("drills_and_slots_without_outline.txt"));
}

TEST(PanelFace, InnerLinesWithDepthsAndLineTypes) {
    FaceFeatures features;
    features.inner_lines = {
        // Open and counter-clockwise: closed, then turned against the outline.
        {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
        // Too short to write; it still takes depth 5.
        {{0, 0}, {5, 5}},
        // Eight points, clockwise already: closed to nine, line type 0.
        {{30, 30}, {30, 40}, {30, 50}, {40, 50}, {50, 50}, {50, 40}, {50, 30}, {40, 30}},
        // Closed within 0.01: no point added.
        {{60, 60}, {70, 60}, {70, 70}, {60, 60.005}},
        // Beyond the depths.
        {{80, 80}, {90, 80}, {85, 90}},
    };
    // Depths belong to lines by index, counting lines too short to write. The third line therefore
    // gets 1.0625, not the 5 of the two-point line before it, and the fifth line has no depth.
    features.inner_line_depths = {0.01, 5, 1.0625, 0.0104};
    expect_same_lines(
        face_text(Face::front, "P1", features, plain_outline(square_outline), square_outline),
        expected_text("inner_lines.txt"));
}

// An inner line must run opposite to the outline, and an outline without a negative area is
// treated like a counter-clockwise one. The second vertex written tells the direction apart.
TEST(PanelFace, InnerLinesRunAgainstTheOutline) {
    const Contour counter_clockwise = {{10, 10}, {20, 10}, {20, 20}};
    const Contour clockwise = {{10, 10}, {20, 20}, {20, 10}};
    struct Case {
        const char* why;
        Contour outline;
        Contour inner_line;
        const char* second_vertex;
    };
    // The same square read backwards, hence clockwise.
    const Contour clockwise_outline(square_outline.rbegin(), square_outline.rend());
    const Case cases[] = {
        {"ccw outline, ccw line: reversed", square_outline, counter_clockwise, "20 20 0"},
        {"ccw outline, cw line: kept", square_outline, clockwise, "20 20 0"},
        {"cw outline, ccw line: kept", clockwise_outline, counter_clockwise, "20 10 0"},
        {"cw outline, cw line: reversed", clockwise_outline, clockwise, "20 10 0"},
        {"no outline counts as not negative", Contour{}, counter_clockwise, "20 20 0"},
        {"a two-point outline counts as not negative", Contour{{0, 0}, {-5, 5}}, counter_clockwise,
         "20 20 0"},
    };
    for (const Case& c : cases) {
        FaceFeatures features;
        features.inner_lines = {c.inner_line};
        const std::string text =
            face_text(Face::front, "", features, plain_outline(c.outline), c.outline);
        const std::string expected_line =
            std::string("        <Vertex LineType=\"1\" Value=\"") + c.second_vertex + "\" />";
        // Without the check that follows, a block that was not found would make substr throw
        // instead of failing with the reason.
        const std::size_t block = text.find("      <PLInnerLine>");
        ASSERT_NE(block, std::string::npos) << c.why;
        const std::vector<std::string> block_lines = split_lines(text.substr(block));
        ASSERT_GE(block_lines.size(), 3u) << c.why;
        // The first vertex is the same whether or not the line was reversed, because the line is
        // closed before it is turned: 10 10, 20 10, 20 20, 10 10 reads backwards as 10 10, 20 20,
        // 20 10, 10 10.
        EXPECT_EQ(block_lines[1], "        <Vertex LineType=\"1\" Value=\"10 10 0\" />") << c.why;
        EXPECT_EQ(block_lines[2], expected_line) << c.why;
    }
}

// The depth must be strictly above 0.01, and it is compared before rounding: 0.0100001 is written
// although it prints as 0.01. NaN fails the comparison and gives the plain element, while infinity
// passes it.
TEST(PanelFace, InnerLineDepthThreshold) {
    struct Case {
        double depth;
        const char* start_line;
    };
    const Case cases[] = {
        {0.01, "      <PLInnerLine>"},
        {0.0100001, "      <PLInnerLine Name=\"开槽\" Depth=\"0.01\">"},
        {1.0625, "      <PLInnerLine Name=\"开槽\" Depth=\"1.063\">"},
        {18.00049, "      <PLInnerLine Name=\"开槽\" Depth=\"18\">"},
        {0, "      <PLInnerLine>"},
        {-3, "      <PLInnerLine>"},
        {nan, "      <PLInnerLine>"},
        {inf, "      <PLInnerLine Name=\"开槽\" Depth=\"inf\">"},
    };
    for (const Case& c : cases) {
        FaceFeatures features;
        features.inner_lines = {{{0, 0}, {1, 0}, {1, 1}}};
        features.inner_line_depths = {c.depth};
        const std::vector<std::string> lines =
            split_lines(face_text(Face::front, "", features, Outline{}, Contour{}));
        // With no outline and no cutting points, the inner line's start tag directly follows the
        // PanelFace tag.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.start_line) << c.depth;
    }
}

TEST(PanelFace, ThroughContourIsBridgedIntoEveryOutline) {
    FaceFeatures features;
    features.through_contours = {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
    // The vertices have different edge texts and one has another line type, so a bridged vertex
    // with the wrong attributes would show. The last edge text needs escaping.
    const Outline outline = {vertex("a", 0, 0), vertex("0", 100, 0, "1"), vertex("c", 100, 100),
                             vertex("x\"&<>", 0, 100)};
    const Contour cutting = {{1, 1}, {99, 1}, {99, 99}, {1, 99}};
    expect_same_lines(face_text(Face::front, "T", features, outline, cutting),
                      expected_text("through_contour.txt"));
}

TEST(PanelFace, OnePointFaceIsFourteenLines) {
    const std::string expected =
        "    <PanelFace Index=\"0\" Barcode=\"\">\n"
        "      <OutLine>\n"
        "        <Vertex Value=\"5 -0 0\" />\n"
        "      </OutLine>\n"
        "      <CuttingOutLine>\n"
        "        <Vertex Value=\"6 1 0\" />\n"
        "      </CuttingOutLine>\n"
        "      <PLOutLine>\n"
        "        <Vertex LineType=\"0\" Value=\"5 -0 0\" FB=\"1\" />\n"
        "      </PLOutLine>\n"
        "      <CuttingPLOutLine>\n"
        "        <Vertex LineType=\"0\" Value=\"6 1 0\" />\n"
        "      </CuttingPLOutLine>\n"
        "    </PanelFace>";
    // Comparing the whole string also covers the line ends and the absence of a final line feed.
    // FB appears only in PLOutLine, not in its cutting counterpart.
    EXPECT_EQ(face_text(Face::front, "", FaceFeatures{}, plain_outline({{5, -0.0}}), {{6, 1}}),
              expected);
}

// For the vertex at 0 0, the first row has squared distances 162, 1.25 and 9, so 1 0.5 wins. A
// later point must be strictly nearer to replace an earlier one. A search that starts from an
// infinite best distance would miss the infinitely far point, which must still be taken.
TEST(PanelFace, CuttingVertexTakesTheNearestCuttingPoint) {
    struct Case {
        const char* why;
        Contour cutting;
        const char* value;
    };
    const Case cases[] = {
        {"nearest", {{9, 9}, {1, 0.5}, {-3, 0}}, "1 0.5 0"},
        {"a tie goes to the earlier point", {{1, 0}, {-1, 0}}, "1 0 0"},
        {"a tie goes to the earlier point, reversed", {{-1, 0}, {1, 0}}, "-1 0 0"},
        {"no cutting points: the vertex's own point", {}, "0 0 0"},
        {"a point that is not a number is never nearest", {{nan, 0}, {50, 50}}, "50 50 0"},
        {"an infinitely far point is still a point", {{inf, 0}}, "inf 0 0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines =
            split_lines(face_text(Face::front, "", FaceFeatures{}, {vertex("1", 0, 0)}, c.cutting));
        const std::string expected =
            std::string("        <Vertex LineType=\"0\" Value=\"") + c.value + "\" />";
        // The line after the start tag is the block's first vertex, and the second check below
        // keeps it from being read past the end.
        const auto block = std::find(lines.begin(), lines.end(), "      <CuttingPLOutLine>");
        ASSERT_NE(block, lines.end()) << c.why;
        ASSERT_NE(block + 1, lines.end()) << c.why;
        EXPECT_EQ(*(block + 1), expected) << c.why;
    }
}

// Bad numbers must neither stop the layout nor cut the text short, so the first and last lines are
// checked along with two drills.
TEST(PanelFace, NonFiniteInputsStillGiveAWholeFace) {
    FaceFeatures features;
    features.drills = {drill("1", "n", nan, inf, nan, nan, -inf, nan, nan, nan),
                       drill("0", "h", 0, 0, inf, 1, 1, nan, -1, nan)};
    features.slots = {SlotRecord{"开槽", nan, -inf, inf, nan, nan, 0}};
    features.inner_lines = {{{nan, 0}, {1, nan}, {inf, -inf}, {nan, nan}}};
    features.inner_line_depths = {nan};
    features.through_contours = {{{nan, nan}, {inf, 0}, {0, -inf}}};
    const Outline outline = {vertex("1", nan, 0), vertex("1", inf, 0), vertex("1", 0, nan),
                             vertex("1", -inf, -inf)};
    const Contour cutting = {{nan, nan}, {-inf, inf}, {nan, nan}, {-inf, inf}};
    const std::string text = face_text(Face::front, "", features, outline, cutting);
    const std::vector<std::string> lines = split_lines(text);
    EXPECT_EQ(lines.front(), "    <PanelFace Index=\"0\" Barcode=\"\">");
    EXPECT_EQ(lines.back(), "    </PanelFace>");
    EXPECT_NE(text.find("<VerticalDrill Name=\"n\" Pos_x=\"NaN\" Pos_y=\"inf\" Angle=\"0\" "
                        "Size_x=\"NaN\" Size_y=\"NaN\" Depth=\"-inf\" />"),
              std::string::npos)
        << text;
    // The only infinite value of this drill is its z, so a horizontal drill's Depth attribute
    // comes from z and not from the record's depth, which is 1.
    EXPECT_NE(text.find("<HorizontalDrill Name=\"h\" Pos_x=\"0\" Pos_y=\"0\" Angle=\"90\" "
                        "Size_x=\"1\" Size_y=\"1\" Size_z=\"1\" Depth=\"inf\" />"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace dravel
