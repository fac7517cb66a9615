/*
 * Checks which findings panel_findings gives for single production panels, down to wording and
 * order. Short XML snippets for sizes and face content are set into a fixed document,
 * panels_from_text turns it into PanelViews, and expect_findings compares the result with a list
 * of severities and texts. Most of the rows come in pairs around a tolerance, one that must give a
 * finding and one that must stay quiet. The other tests cover faces without an outline, panels
 * without faces and an outline made from the plate's size.
 */
#include "findings/panel_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels_from_text.h"

namespace dravel::findings {
namespace {

// Makes a round drill with the same size both ways, centred on x and y. extra is pasted in as
// further attributes and has to begin with a space.
std::string drill(const std::string& x, const std::string& y, const std::string& size,
                  const std::string& extra = "") {
    return "<VerticalDrill Name=\"a\" Pos_x=\"" + x + "\" Pos_y=\"" + y +
           "\" Angle=\"0\" Size_x=\"" + size + "\" Size_y=\"" + size + "\" Depth=\"12\"" + extra +
           " />";
}

// Follows the face's outline on three sides; top_y moves only the side at y 0, where the front
// banding lies. A top_y of 1 is thus a departure of 1.
std::string cutting(const std::string& top_y) {
    return "<CuttingOutLine><Vertex Value=\"0 " + top_y +
           " 0\" /><Vertex Value=\"0 -400 0\" />"
           "<Vertex Value=\"600 -400 0\" /><Vertex Value=\"600 " +
           top_y + " 0\" /></CuttingOutLine>";
}

struct Expected {
    Severity severity;
    std::string text;
};

// Order counts, as findings are matched by position. The size is asserted first because the loop
// indexes actual by the length of expected; a mismatch leaves only this helper, and the caller
// goes on to its next case.
void expect_findings(const std::vector<Finding>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].severity, expected[i].severity) << actual[i].text;
        EXPECT_EQ(actual[i].text, expected[i].text);
    }
}

// Each rule with a panel that triggers it and one just inside its tolerance.
// The face is 0..600 × -400..0, banded 1 at the front (FBFace "1.0 0.0 0.0 0.0").
TEST(PanelFindings, EachRuleFiresBeyondItsToleranceAndNotWithinIt) {
    constexpr Severity error = Severity::error;
    constexpr Severity warning = Severity::warning;
    struct Case {
        const char* why;
        std::string header;
        std::string face;
        std::vector<Expected> findings;
    };
    // Rows with a header of their own show that CutWidth, CutDepth and FBFace may be missing
    // without a finding, while a missing T is an error.
    const std::string header =
        "W=\"600\" D=\"400\" T=\"18\" CutWidth=\"600\" CutDepth=\"399\" FBFace=\"1.0 0.0 0.0 0.0\"";
    // Distances come from a feature's extent, not its centre. The drill at (300, 100) with size 5
    // reaches y 102.5, the farthest of its row, though the text names the drill at (-10, -100),
    // the first one beyond the box. The slot turned by 90 has its length along y: 400.04 / 2 =
    // 200.02 from -200 gives -400.02, so 0.02 outside. An edge drill is measured at its entry
    // point alone, so one at 600.01 pointing outwards with length 30 stays quiet.
    const Case cases[] = {
        {"conformant: drill touching the edge, front side of the cutting outline moved out by the "
         "banding",
         header,
         cutting("1") + drill("2.5", "-100", "5"),
         {}},
        {"a width that is not finite, a thickness missing",
         "W=\"NaN\" D=\"400\" CutWidth=\"inf\" FBFace=\"1.0 0.0 0.0\"",
         "",
         {{error, "数值无效（无法读取或不是有限数）: W=\"NaN\""},
          {error, "缺少 T"},
          {error, "数值无效（无法读取或不是有限数）: CutWidth=\"inf\""},
          {error, "数值无效（无法读取或不是有限数）: FBFace=\"1.0 0.0 0.0\""}}},
        {"huge but finite numbers are fine, a thickness just above 0 too",
         "W=\"1e308\" D=\"400\" T=\"0.001\"",
         "",
         {}},
        {"a thickness of 0", "W=\"600\" D=\"400\" T=\"-0\"", "", {{error, "厚度 T 为 0"}}},
        {"a vertex without a position",
         header,
         "<PLOutLine><Vertex Value=\"1 x 0\" /><Vertex Value=\"5\" /></PLOutLine>",
         {{error, "Face0 PLOutLine: 2 个顶点的 Value 无法读取，第一个为 '1 x 0'"}}},
        {"a feature that cannot be placed, a depth that is not finite",
         header,
         drill("nan", "-2", "5") + drill("5", "-5", "5", " Size_z=\"inf\""),
         {{error, "Face0 VerticalDrill 'a': Pos_x 'nan' 不是有限数"},
          {error, "Face0 VerticalDrill 'a': Size_z 'inf' 不是有限数"}}},
        {"a drill circle 0.02 beyond the left edge",
         header,
         drill("2.48", "-100", "5"),
         {{warning, "Face0 VerticalDrill 'a' 位于 (2.48, -100)，超出外轮廓范围 0.02"}}},
        {"a drill circle 0.01 beyond it", header, drill("2.49", "-100", "5"), {}},
        {"several features beyond the box: one line for the face",
         header,
         drill("2.49", "-100", "5") + drill("-10", "-100", "5") + drill("300", "100", "5"),
         {{warning,
           "Face0: 2 个孔槽超出外轮廓范围，最远超出 102.5，第一个为 VerticalDrill 'a' 位于 (-10, "
           "-100)"}}},
        {"a slot 0.02 past the bottom edge",
         header,
         "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"90\" Size_x=\"400.04\" "
         "Size_y=\"6\" Depth=\"8\" />",
         {{warning, "Face0 Slot 's' 位于 (300, -200)，超出外轮廓范围 0.02"}}},
        {"a slot 0.01 past it",
         header,
         "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"90\" Size_x=\"400.02\" "
         "Size_y=\"6\" Depth=\"8\" />",
         {}},
        {"an edge drill entering 0.02 beyond the right edge",
         header,
         "<HorizontalDrill Name=\"h\" Pos_x=\"600.02\" Pos_y=\"-200\" Angle=\"180\" Size_x=\"30\" "
         "Size_y=\"8\" Size_z=\"8\" Depth=\"9\" />",
         {{warning, "Face0 HorizontalDrill 'h' 位于 (600.02, -200)，超出外轮廓范围 0.02"}}},
        {"an edge drill on the edge whose Angle points away from the panel",
         header,
         "<HorizontalDrill Name=\"h\" Pos_x=\"600.01\" Pos_y=\"-200\" Angle=\"0\" Size_x=\"30\" "
         "Size_y=\"8\" Size_z=\"8\" Depth=\"9\" />",
         {}},
        {"inner-line vertices beyond the edge, counted once",
         header,
         "<PLInnerLine Name=\"x\" Depth=\"5\"><Vertex Value=\"10 -10 0\" /><Vertex Value=\"600.02 "
         "-10 0\" />"
         "<Vertex Value=\"700 -20 0\" /><Vertex Value=\"10 -10 0\" /></PLInnerLine>",
         {{warning,
           "Face0 PLInnerLine 1: 2 个顶点在外轮廓范围之外，第一个位于 (600.02, -10)，最远超出 "
           "100"}}},
        {"an inner line 0.01 beyond it",
         header,
         "<PLInnerLine><Vertex Value=\"10 -10 0\" /><Vertex Value=\"600.01 -10 0\" /><Vertex "
         "Value=\"10 -20 0\" /></PLInnerLine>",
         {}},
        {"a cutting outline 0.07 further out than the 1.0 banding (with its 0.05 of rounding) "
         "allows",
         header,
         cutting("1.07"),
         {{warning, "Face0 CuttingOutLine 偏离 OutLine 1.07，超过该板最厚的封边 1（FBFace）"}}},
        {"a cutting outline 0.055 further out", header, cutting("1.055"), {}},
        {"an empty cutting outline",
         header,
         "<CuttingOutLine />",
         {{warning, "Face0 CuttingOutLine 没有顶点，开料轮廓缺失"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The case's header becomes attributes of the panel, and its face content follows the
        // outline inside Face0. All rows thus share the box 0..600 by -400..0.
        const std::vector<PanelView> panels = panels_from_text(
            "<ProducData_ExpXML><PanelProduc Name=\"P\" " + c.header +
            "><PanelFace Index=\"0\" Barcode=\"B\"><OutLine><Vertex Value=\"0 -0 0\" /><Vertex "
            "Value=\"0 -400 0\" />"
            "<Vertex Value=\"600 -400 0\" /><Vertex Value=\"600 -0 0\" /></OutLine>" +
            c.face + "</PanelFace></PanelProduc></ProducData_ExpXML>");
        ASSERT_EQ(panels.size(), 1u);
        // The format and the origin of the outline are left at their defaults here; the last test
        // passes both.
        expect_findings(panel_findings(panels[0]), c.findings);
    }
}

TEST(PanelFindings, FacesWithoutOutlineAndPanelsWithoutFacesAreErrorsListedFirst) {
    const std::vector<PanelView> panels = panels_from_text(
        "<ProducData_ExpXML><PanelProduc Name=\"P\" W=\"1\" D=\"1\" T=\"1\"><PanelFace Index=\"5\" "
        "Barcode=\"B\">"
        "<VerticalDrill Name=\"a\" Pos_x=\"9000\" Pos_y=\"1\" Angle=\"0\" Size_x=\"5\" "
        "Size_y=\"5\" Depth=\"x\" />"
        "</PanelFace></PanelProduc><PanelProduc Name=\"Q\" W=\"1\" D=\"1\" T=\"1\" "
        "/></ProducData_ExpXML>");
    ASSERT_EQ(panels.size(), 2u);
    // Without an outline there is no box, so the drill at x 9000 gets no warning for its place.
    // Its unreadable Depth is still reported, since that check needs no outline.
    expect_findings(panel_findings(panels[0]),
                    {{Severity::error, "Face5 没有外轮廓（OutLine），此面无法检查"},
                     {Severity::error, "Face5 VerticalDrill 'a': Depth 'x' 不是有限数"}});
    expect_findings(panel_findings(panels[1]), {{Severity::error, "没有 PanelFace"}});
}

TEST(PanelFindings, MachiningBelowAnOutlineFromZeroUpIsExplained) {
    // What a plate without contour becomes: the rectangle 0..400 upwards,
    // its holes at y from 0 down.
    const std::vector<PanelView> panels = panels_from_text(
        "<ProducData_ExpXML><PanelProduc Name=\"P\" W=\"600\" D=\"400\" T=\"18\"><PanelFace "
        "Index=\"0\"><OutLine>"
        "<Vertex Value=\"0 400 0\" /><Vertex Value=\"0 -0 0\" /><Vertex Value=\"600 -0 0\" "
        "/><Vertex Value=\"600 400 0\" />"
        "</OutLine>" +
        drill("100", "-100", "5") + drill("100", "100", "5") +
        "</PanelFace></PanelProduc></ProducData_ExpXML>");
    ASSERT_EQ(panels.size(), 1u);
    // The drill at y -100 reaches -102.5, which is 102.5 below the box starting at y 0; the one at
    // y 100 lies inside and adds nothing. The hint in brackets depends on outline_from_size, as
    // the second call with the same panel shows.
    expect_findings(
        panel_findings(panels[0], JobFormat::production_document, /*outline_from_size=*/true),
        {{Severity::warning,
          "Face0 VerticalDrill 'a' 位于 (100, -100)，超出外轮廓范围 102.5"
          "（外轮廓在 y ≥ 0，孔槽在 y < 0：多为缺少 points 轮廓的板件）"}});
    // The same outline given by the plate's own contour has another cause.
    expect_findings(
        panel_findings(panels[0], JobFormat::production_document, false),
        {{Severity::warning, "Face0 VerticalDrill 'a' 位于 (100, -100)，超出外轮廓范围 102.5"}});
}

}  // namespace
}  // namespace dravel::findings
