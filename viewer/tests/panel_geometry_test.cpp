/*
 * Checks panel geometry against values that can be worked out by hand, in a plane whose y axis
 * points up and where the panel lies below y = 0. The first tests go from the bottom up: a
 * direction from an angle, then slot corners and edge-drill markers from hand-made features, then
 * the tolerance of the box test. The flag tests go from XML text through the panel reader to
 * panel_flags. They compare the whole list of messages, so an extra message fails just as a
 * missing one does.
 */
#include "panel_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels_from_text.h"

namespace dravel::view {
namespace {

Feature feature_at(FeatureKind kind, double x, double y, double size_x, double size_y, int angle) {
    Feature feature;
    feature.kind = kind;
    feature.position = {x, y};
    feature.size_x = size_x;
    feature.size_y = size_y;
    feature.angle = angle;
    return feature;
}

// Compares as many points as are expected, in order. The caller must pass at least that many,
// since the length of actual is not checked here. Taking a pointer lets arrays of four corners and
// of three arrow points share this helper.
void expect_points(const Point* actual, const std::vector<Point>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y) << "point " << i;
    }
}

TEST(DirectionOf, QuarterTurnsAreExactAndCountCounterClockwiseWithYUp) {
    struct Case { int angle; Point expected; };
    // Angles outside 0 to 359 wrap round: -90 equals 270, and 450 less 360 is 90.
    const Case cases[] = {
        {0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}},
        {360, {1, 0}}, {-90, {0, -1}}, {450, {0, 1}},
    };
    for (const Case& c : cases) {
        const Point direction = direction_of(c.angle);
        EXPECT_EQ(direction.x, c.expected.x) << c.angle;  // exact: no 6e-17 from cos(90°)
        EXPECT_EQ(direction.y, c.expected.y) << c.angle;
    }
    // Other angles have no exact result in floating point, so they are compared with a margin.
    const Point diagonal = direction_of(45);
    EXPECT_NEAR(diagonal.x, 0.70710678, 1e-8);
    EXPECT_NEAR(diagonal.y, 0.70710678, 1e-8);
}

TEST(SlotCorners, SizeXRunsAlongTheAngleAndSizeYAcrossIt) {
    // A 100 × 10 slot centred on (300, -200).
    struct Case { int angle; std::vector<Point> corners; };
    // The first corner lies half the length back and half the width to the right of the direction,
    // and the others follow counter-clockwise. At 90 degrees the direction is (0, 1) and its right
    // is (1, 0), so the corner is (300 + 5, -200 - 50) = (305, -250). The order of corners
    // therefore turns with the slot.
    const Case cases[] = {
        {0, {{250, -205}, {350, -205}, {350, -195}, {250, -195}}},
        {90, {{305, -250}, {305, -150}, {295, -150}, {295, -250}}},
        {180, {{350, -195}, {250, -195}, {250, -205}, {350, -205}}},
        {270, {{295, -150}, {295, -250}, {305, -250}, {305, -150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto corners = slot_corners(feature_at(FeatureKind::slot, 300, -200, 100, 10, c.angle));
        expect_points(corners.data(), c.corners);
    }
}

TEST(HorizontalDrillMarker, HoleRunsInwardFromTheEntryAndTheArrowStandsOutside) {
    // Size_x 30 deep, Size_y 8 wide, arrow size 10.
    struct Case { const char* edge; double x, y; int angle; std::vector<Point> body; std::vector<Point> arrow; };
    // The body starts at the entry point and is not centred on it. For the bottom edge it runs
    // from y -400 to -400 + 30 = -370, with x 4 to either side of 300. The arrow has its tip on
    // the entry and its base 10 back against the direction, at y -410, with 5 to either side.
    const Case cases[] = {
        {"left edge, drilled towards +x", 0, -200, 0,
         {{0, -204}, {30, -204}, {30, -196}, {0, -196}}, {{0, -200}, {-10, -205}, {-10, -195}}},
        {"bottom edge, drilled upwards", 300, -400, 90,
         {{304, -400}, {304, -370}, {296, -370}, {296, -400}}, {{300, -400}, {305, -410}, {295, -410}}},
        {"right edge, drilled towards -x", 600, -200, 180,
         {{600, -196}, {570, -196}, {570, -204}, {600, -204}}, {{600, -200}, {610, -195}, {610, -205}}},
        {"top edge, drilled downwards", 300, 0, 270,
         {{296, 0}, {296, -30}, {304, -30}, {304, 0}}, {{300, 0}, {295, 10}, {305, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const HorizontalDrillMarker marker =
            horizontal_drill_marker(feature_at(FeatureKind::horizontal_drill, c.x, c.y, 30, 8, c.angle), 10);
        expect_points(marker.body.data(), c.body);
        expect_points(marker.arrow.data(), c.arrow);
    }
}

TEST(LiesOutside, ToleranceIsStrict) {
    Box box;
    // Two opposite corners are enough to span the box x 0 to 600, y -400 to 0.
    box.add(Point{0, -400});
    box.add(Point{600, 0});
    EXPECT_FALSE(lies_outside(box, {-0.01, -200}));   // exactly at the tolerance
    EXPECT_TRUE(lies_outside(box, {-0.0101, -200}));
    EXPECT_FALSE(lies_outside(box, {300, 0.01}));
    EXPECT_TRUE(lies_outside(box, {300, 0.0101}));
    EXPECT_TRUE(lies_outside(box, {300, -400.02}));
}

TEST(PanelFlags, GeometryBeyondTheOutlineBoxIsFlaggedOncePerElement) {
    struct Case { const char* why; std::string face; std::vector<std::string> flags; };
    // The end of the expected messages. These limits come from the outline that panel_with_face
    // puts round the given elements.
    const std::string box = "the outline box x 0 to 600, y -400 to 0";
    // In the first case the drill's radius of 2.5 just reaches x = 0 and y = 0, and the turned
    // slot covers y -400 to 0 exactly. The later cases go over: 2 - 2.5 = -0.5 for the drill, -200
    // - 201 = -401 for the slot and 600 + 30 = 630 for the edge drill. The slot also passes the
    // top edge, at y = 1, yet gives one message. Where a number cannot be used, the message names
    // the attribute and its text.
    const Case cases[] = {
        {"everything inside, touching the edges",
         "<VerticalDrill Name=\"a\" Pos_x=\"2.5\" Pos_y=\"-2.5\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
         "<HorizontalDrill Name=\"h\" Pos_x=\"600\" Pos_y=\"-200\" Angle=\"180\" Size_x=\"30\" Size_y=\"8\" Size_z=\"8\" Depth=\"9\" />"
         "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"90\" Size_x=\"400\" Size_y=\"6\" Depth=\"8\" />",
         {}},
        {"a drill circle that crosses the edge although its centre is inside",
         "<VerticalDrill Name=\"a\" Pos_x=\"2\" Pos_y=\"-100\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />",
         {"Face0 VerticalDrill 'a' at (2, -100) reaches outside " + box}},
        {"a slot turned by 90 degrees whose length runs past the bottom edge",
         "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"90\" Size_x=\"402\" Size_y=\"6\" Depth=\"8\" />",
         {"Face0 Slot 's' at (300, -200) reaches outside " + box}},
        {"an edge drill that points out of the panel",
         "<HorizontalDrill Name=\"h\" Pos_x=\"600\" Pos_y=\"-200\" Angle=\"0\" Size_x=\"30\" Size_y=\"8\" Size_z=\"8\" Depth=\"9\" />",
         {"Face0 HorizontalDrill 'h' at (600, -200) reaches outside " + box}},
        {"inner-line vertices beyond the box, counted once",
         "<PLInnerLine Name=\"x\" Depth=\"5\"><Vertex Value=\"10 -10 0\" /><Vertex Value=\"700 -10 0\" />"
         "<Vertex Value=\"700 -20 0\" /><Vertex Value=\"10 -10 0\" /></PLInnerLine>",
         {"Face0 PLInnerLine 1: 2 vertex(es) outside " + box + ", the first at (700, -10)"}},
        {"unreadable numbers",
         "<CuttingOutLine><Vertex Value=\"1 x 0\" /><Vertex Value=\"5\" /></CuttingOutLine>"
         "<VerticalDrill Name=\"a\" Pos_x=\"nan\" Pos_y=\"-2\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
         "<Slot Name=\"s\" Pos_x=\"1\" Pos_y=\"-2\" Angle=\"9.5\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
         "<HorizontalDrill Name=\"h\" Pos_x=\"1\" Pos_y=\"-2\" Angle=\"0\" Size_x=\"-5\" Size_y=\"5\" Depth=\"1\" />",
         {"Face0 CuttingOutLine: 2 Vertex Value(s) give no position, the first is '1 x 0'",
          "Face0 VerticalDrill 'a': Pos_x 'nan' is not a finite number",
          "Face0 Slot 's': Angle '9.5' is not a whole number of degrees",
          "Face0 HorizontalDrill 'h': Size_x '-5' is negative"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<PanelView> panels = panels_from_text(panel_with_face(c.face));
        // Stops the test here if no panel was read, since panels[0] would then be out of range.
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panel_flags(panels[0]), c.flags);
    }
}

TEST(PanelFlags, AFaceWithoutOutlineCannotBeChecked) {
    const std::vector<PanelView> panels = panels_from_text(
        "<ProducData_ExpXML><PanelProduc Name=\"P\"><PanelFace Index=\"5\" Barcode=\"B\">"
        "<VerticalDrill Name=\"a\" Pos_x=\"9000\" Pos_y=\"1\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
        "</PanelFace></PanelProduc><PanelProduc Name=\"Q\" /></ProducData_ExpXML>");
    ASSERT_EQ(panels.size(), 2u);
    // The drill at x 9000 gets no message of its own: without an outline there is no box to
    // compare it with, so one message stands for the whole face.
    EXPECT_EQ(panel_flags(panels[0]),
              std::vector<std::string>{"Face5: no OutLine position, so nothing on this face can be checked"});
    EXPECT_EQ(panel_flags(panels[1]), std::vector<std::string>{"no PanelFace"});
}

}  // namespace
}  // namespace dravel::view
