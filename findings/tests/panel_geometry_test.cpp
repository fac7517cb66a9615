/*
 * Checks the plane geometry behind the panel checks and markers on numbers small enough to work
 * out by hand. Angles become directions, directions place the corners of slots and edge drills,
 * and paths become boxes or are compared with each other. Coordinates are those of a face, with y
 * pointing up and the panel mostly at y below 0. Helpers build a Feature or a path from bare
 * numbers, so no XML is involved.
 */
#include "findings/panel_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "panels_from_text.h"

namespace dravel::findings {
namespace {

// Sets only what the calls below need; the other fields keep the values Feature gives them.
Feature feature_at(FeatureKind kind, double x, double y, double size_x, double size_y, int angle) {
    Feature feature;
    feature.kind = kind;
    feature.position = {x, y};
    feature.size_x = size_x;
    feature.size_y = size_y;
    feature.angle = angle;
    return feature;
}

// Takes a bare pointer and reads as many points as expected holds, so actual must have at least
// that many. Order counts, including which corner comes first.
void expect_points(const Point* actual, const std::vector<Point>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y) << "point " << i;
    }
}

TEST(DirectionOf, QuarterTurnsAreExactAndCountCounterClockwiseWithYUp) {
    struct Case {
        int angle;
        Point expected;
    };
    // Angles outside 0..359 must wrap: 450 is 90 after one full turn, and -90 equals 270.
    const Case cases[] = {
        {0, {1, 0}},   {90, {0, 1}},   {180, {-1, 0}}, {270, {0, -1}},
        {360, {1, 0}}, {-90, {0, -1}}, {450, {0, 1}},
    };
    for (const Case& c : cases) {
        const Point direction = direction_of(c.angle);
        EXPECT_EQ(direction.x, c.expected.x) << c.angle;  // exact: no 6e-17 from cos(90°)
        EXPECT_EQ(direction.y, c.expected.y) << c.angle;
    }
    const Point diagonal = direction_of(45);
    EXPECT_NEAR(diagonal.x, 0.70710678, 1e-8);
    EXPECT_NEAR(diagonal.y, 0.70710678, 1e-8);
}

TEST(SlotCorners, SizeXRunsAlongTheAngleAndSizeYAcrossIt) {
    // A 100 × 10 slot centred on (300, -200).
    struct Case {
        int angle;
        std::vector<Point> corners;
    };
    const Case cases[] = {
        {0, {{250, -205}, {350, -205}, {350, -195}, {250, -195}}},
        {90, {{305, -250}, {305, -150}, {295, -150}, {295, -250}}},
        {180, {{350, -195}, {250, -195}, {250, -205}, {350, -205}}},
        {270, {{295, -150}, {295, -250}, {305, -250}, {305, -150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The order of corners turns with the slot. The first is (-50, -5) from the centre; turned
        // by 90 it becomes (5, -50), hence (305, -250).
        const auto corners =
            slot_corners(feature_at(FeatureKind::slot, 300, -200, 100, 10, c.angle));
        expect_points(corners.data(), c.corners);
    }
}

TEST(HorizontalDrillMarker, HoleRunsInwardFromTheEntryAndTheArrowStandsOutside) {
    // Size_x 30 deep, Size_y 8 wide, arrow size 10.
    struct Case {
        const char* edge;
        double x, y;
        int angle;
        std::vector<Point> body;
        std::vector<Point> arrow;
    };
    const Case cases[] = {
        {"left edge, drilled towards +x",
         0,
         -200,
         0,
         {{0, -204}, {30, -204}, {30, -196}, {0, -196}},
         {{0, -200}, {-10, -205}, {-10, -195}}},
        {"bottom edge, drilled upwards",
         300,
         -400,
         90,
         {{304, -400}, {304, -370}, {296, -370}, {296, -400}},
         {{300, -400}, {305, -410}, {295, -410}}},
        {"right edge, drilled towards -x",
         600,
         -200,
         180,
         {{600, -196}, {570, -196}, {570, -204}, {600, -204}},
         {{600, -200}, {610, -195}, {610, -205}}},
        {"top edge, drilled downwards",
         300,
         0,
         270,
         {{296, 0}, {296, -30}, {304, -30}, {304, 0}},
         {{300, 0}, {295, 10}, {305, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // The body starts at the entry and extends half of Size_y to either side; the arrow has
        // its tip on the entry and its base 10 behind it, 5 to each side. At 90 from (300, -400)
        // the first body corner (0, -4) turns into (4, 0), giving (304, -400).
        const HorizontalDrillMarker marker = horizontal_drill_marker(
            feature_at(FeatureKind::horizontal_drill, c.x, c.y, 30, 8, c.angle), 10);
        expect_points(marker.body.data(), c.body);
        expect_points(marker.arrow.data(), c.arrow);
    }
}

std::vector<PathVertex> path_of(const std::vector<Point>& points) {
    std::vector<PathVertex> path;
    for (Point point : points) path.push_back({point, "", ""});
    return path;
}

TEST(DistanceOutside, IsTheLargerDistanceAlongAnAxisBeyondTheBox) {
    const Box box =
        box_of(path_of({{0, 0}, {0, -400}, {300, -400}, {300, -200}, {600, -200}, {600, 0}}));
    struct Case {
        const char* why;
        Point point;
        double expected;
    };
    const Case cases[] = {
        {"inside", {100, -100}, 0},
        {"on an edge", {0, -100}, 0},
        {"in a cut-away corner of the outline, inside its box", {450, -350}, 0},
        {"beyond the left edge", {-0.5, -100}, 0.5},
        {"beyond a corner: the larger of the two", {603, 4}, 4},
    };
    // The point (603, 4) is 3 beyond in x and 4 beyond in y; the answer is 4, not the straight
    // distance of 5.
    for (const Case& c : cases)
        EXPECT_NEAR(distance_outside(box, c.point), c.expected, 1e-9) << c.why;
    // A point that is not a number, or a box without points, must count as infinitely far out, as
    // a result of 0 would pass for inside.
    EXPECT_EQ(distance_outside(box, {std::nan(""), 0}), std::numeric_limits<double>::infinity());
    EXPECT_EQ(distance_outside(Box{}, {0, 0}), std::numeric_limits<double>::infinity());
}

TEST(CuttingDeparture, BandingMovesAreExpectedAndOnlyLargerDeparturesCount) {
    const std::vector<PathVertex> outline = path_of({{0, 0}, {0, -400}, {600, -400}, {600, 0}});
    struct Case {
        const char* why;
        std::vector<Point> cutting;
        double allowed;
        double expected;
    };
    const Case cases[] = {
        {"the same path", {{0, 0}, {0, -400}, {600, -400}, {600, 0}}, 0.01, 0},
        {"the y = 0 side moved out by the front banding, the sides in by theirs",
         {{1, 1}, {1, -400}, {598, -400}, {598, 1}},
         2.06,
         0},
        {"shifted by 3 where 2.06 are allowed",
         {{3, 0}, {3, -400}, {603, -400}, {603, 0}},
         2.06,
         3},
        {"another vertex count: distances from the other path",
         {{1, 0}, {1, -200}, {1, -400}, {599, -400}, {599, 0}},
         1.06,
         0},
        {"another vertex count, a vertex far off",
         {{1, 0}, {50, -200}, {1, -400}, {599, -400}, {599, 0}},
         1.06,
         50},
    };
    // A departure within the allowance gives 0, a larger one is returned whole: a shift of 3 with
    // 2.06 allowed gives 3, not 0.94. When vertex counts differ, a vertex is measured against the
    // other path, so (50, -200) is 50 from the side at x 0.
    for (const Case& c : cases) {
        EXPECT_NEAR(cutting_departure(outline, path_of(c.cutting), c.allowed), c.expected, 1e-9)
            << c.why;
    }
}

}  // namespace
}  // namespace dravel::findings
