/*
 * Checks what read_sontrak_panels makes of a document: the sample file, decoded before it is
 * parsed, and small XML texts written in the tests. They go through panels_from_text, which
 * reports a failed read and gives back an empty list, so each test asserts the number of panels
 * before it indexes into them.
 */
#include "findings/sontrak_panels.h"

#include <gtest/gtest.h>

#include <string>

#include "dravel/convert_document.h"
#include "front_end/platform.h"
#include "panels_from_text.h"

namespace dravel::findings {
namespace {

TEST(ReadPanels, SampleDocumentGivesEveryPanelFaceAndFeature) {
    auto bytes = platform::read_file(VIEWER_TEST_DATA_DIR "/sample.Sontrak.xml");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    Result<std::string> text = decode_input(bytes.value());
    ASSERT_TRUE(text.ok()) << text.error();
    const std::vector<PanelView> panels = panels_from_text(text.value());
    ASSERT_EQ(panels.size(), 3u);

    const PanelView& side = panels[0];
    EXPECT_EQ(side.number, 1u);
    EXPECT_EQ(side.name, "左侧板");
    EXPECT_EQ(side.material, "颗粒板\\暖白-18mm");
    EXPECT_EQ(side.fb_face, "0.0 0.0 1.0 1.0");
    EXPECT_EQ(side.cut_width, "558");
    ASSERT_EQ(side.faces.size(), 2u);
    // A face's index is a text of its own, not its place in the list: the second face here has
    // index 5.
    EXPECT_EQ(side.faces[1].index, "5");
    EXPECT_EQ(side.faces[1].barcode, "2405180701-B");
    const FaceView& front = side.faces[0];
    EXPECT_EQ(count_features(front, FeatureKind::vertical_drill), 8u);
    EXPECT_EQ(count_features(front, FeatureKind::horizontal_drill), 2u);
    EXPECT_EQ(count_features(front, FeatureKind::slot), 2u);
    ASSERT_EQ(front.inner_lines.size(), 1u);
    EXPECT_EQ(front.inner_lines[0].vertices.size(), 5u);
    ASSERT_TRUE(front.pl_outline.has_value());
    EXPECT_EQ(front.pl_outline->vertices[3].line_type, "1");
    EXPECT_EQ(front.pl_outline->vertices[3].edge_text, "0");
    // The comparison also holds for -0.0, which == treats as equal to 0.0.
    EXPECT_EQ(front.outline->vertices[0].point.y, 0.0);

    EXPECT_EQ(panels[1].name, "层板 <A&B> \"q\" 'x'");  // references resolved once
    EXPECT_TRUE(panels[2].faces[0].features[0].problem.empty());
}

TEST(ReadPanels, FeaturesKeepDocumentOrderAndAnglesAreReducedToOneTurn) {
    const std::vector<PanelView> panels =
        panels_from_text(panel_with_face("<Slot Name=\"s\" Pos_x=\"1\" Pos_y=\"2\" Angle=\"-90\" "
                                         "Size_x=\"3\" Size_y=\"4\" Depth=\"5\" />"
                                         "<VerticalDrill Name=\"v\" Pos_x=\"1\" Pos_y=\"2\" "
                                         "Angle=\"x\" Size_x=\"3\" Size_y=\"3\" Depth=\"5\" />"
                                         "<HorizontalDrill Name=\"h\" Pos_x=\"1\" Pos_y=\"2\" "
                                         "Angle=\"+450\" Size_x=\"3\" Size_y=\"4\" Depth=\"5\" />"
                                         "<HorizontalDrill Name=\"m\" Pos_y=\"2\" Angle=\"0\" "
                                         "Size_x=\"3\" Size_y=\"4\" Depth=\"5\" />"));
    ASSERT_EQ(panels.size(), 1u);
    const std::vector<Feature>& features = panels[0].faces[0].features;
    ASSERT_EQ(features.size(), 4u);
    EXPECT_EQ(features[0].kind, FeatureKind::slot);
    // -90 plus one turn of 360 gives 270; the +450 checked below, less one turn, gives 90.
    EXPECT_EQ(features[0].angle, 270);
    EXPECT_EQ(features[1].kind, FeatureKind::vertical_drill);
    EXPECT_EQ(features[1].problem, "");  // a vertical drill's Angle plays no part in its drawing
    EXPECT_EQ(features[2].angle, 90);
    // The drill without Pos_x stays in the list and carries its problem as text, so one incomplete
    // feature does not drop the others.
    EXPECT_EQ(features[3].problem, "缺少 Pos_x");
    ASSERT_EQ(features[0].attributes.size(), 7u);
    EXPECT_EQ(features[0].attributes[3].name, "Angle");
    // The attribute keeps the text as written, -90, although the angle field holds the reduced
    // 270.
    EXPECT_EQ(features[0].attributes[3].value, "-90");
}

TEST(ReadPanels, PanelsAreFoundWhereverTheyStandAndInAnyNamespace) {
    // The first panel sits one level deeper and carries the prefix s, as does its face; the second
    // stands directly under the root without a prefix.
    const std::vector<PanelView> panels = panels_from_text(
        "<root xmlns:s=\"urn:s\"><a><s:PanelProduc Name=\"one\"><s:PanelFace Index=\"0\" "
        "/></s:PanelProduc></a>"
        "<PanelProduc Name=\"two\" /></root>");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].name, "one");
    EXPECT_EQ(panels[0].faces.size(), 1u);
    // Numbers run on from 1 through the whole document, whatever element holds the panel.
    EXPECT_EQ(panels[1].number, 2u);
    EXPECT_EQ(panels[1].width, std::nullopt);  // absent, not empty
}

}  // namespace
}  // namespace dravel::findings
