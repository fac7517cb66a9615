/*
 * Checks how an outline is normalised and how an arc is turned into points. Rows of input and
 * expected result are run through the function under test, and results are compared as text, which
 * shows a negative zero, NaN or infinity that a comparison of doubles would hide or reject.
 * Sampled arc points are rounded to thousandths first, because sines and cosines are inexact.
 */
#include "mirelda_to_sontrak/outline_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry_fixtures.h"
#include "util/values.h"

namespace dravel {
namespace {

using test::kInf;
using test::kNaN;
using test::points_text;

// The points as the writers print them after rounding to thousandths.
std::string rounded_text(const PointList& points) {
    // 10·cos(5.625°) is 9.9518..., which becomes 9.952. A tiny negative value keeps its sign when
    // rounded to zero, so the expected texts must say "-0" there.
    PointList rounded;
    for (const Point& point : points) rounded.push_back({round3(point.x), round3(point.y)});
    return points_text(rounded);
}

// Mirroring negates y, so a y of 0 is expected as "-0". Two different tests drop points: a
// neighbour goes when it is within 0.01 of the last kept point in both axes, but a closing point
// goes only when it equals the first after rounding. With x at 0, 0.006 and 0.012, the second is
// dropped and the third is measured from 0, so it stays.
TEST(NormalizeOutline, RoundsMirrorsAndDropsNearDuplicates) {
    const struct {
        const char* reason;
        PointList input;
        std::string expected;
    } cases[] = {
        {"y mirrored, repeated closing point removed",
         {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}},
         "(0,-0) (100,-0) (100,-50) (0,-50)"},
        {"near in both axes: dropped", {{0, 0}, {0.004, 0.004}, {10, 0}}, "(0,-0) (10,-0)"},
        {"near in one axis only: kept", {{0, 0}, {0.004, 20}}, "(0,-0) (0.004,-20)"},
        {"a dropped point is not the next comparison point",
         {{0, 0}, {0.006, 0}, {0.012, 0}},
         "(0,-0) (0.012,-0)"},
        {"single point is mirrored", {{3, 4}}, "(3,-4)"},
        {"rounded to thousandths, halves away from zero", {{1.0005, -2.0005}}, "(1.001,2.001)"},
        {"closing point equal only after rounding",
         {{0, 0}, {10, 0}, {0.0004, -0.0004}},
         "(0,-0) (10,-0)"},
        {"closing point within 0.01 but not equal stays",
         {{0, 0}, {10, 0}, {0.005, 0}},
         "(0,-0) (10,-0) (0.005,-0)"},
        {"two equal points: the second is a near-duplicate", {{5, 5}, {5, 5}}, "(5,-5)"},
        {"empty", {}, ""},
        {"NaN is never near anything",
         {{kNaN, 0}, {kNaN, 0}, {kInf, -kInf}},
         "(NaN,-0) (NaN,-0) (inf,inf)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(points_text(normalize_outline(c.input)), c.expected) << c.reason;
    }
}

// The rows imply one step for each 5.625 degrees: 16 for a quarter, 48 for three quarters, then
// capped by the limit and never below one. Direction 2 runs counter-clockwise and 1 clockwise; the
// other directions tried, and a radius of zero or less, give just the end point.
TEST(SampleArc, StepCountsAndEndPoints) {
    const struct {
        const char* reason;
        Point start, end;
        double radius;
        Point centre;
        std::int32_t direction, limit;
        std::size_t count;
        std::string last;
    } cases[] = {
        {"quarter circle counter-clockwise: 16 steps",
         {10, 0},
         {0, 10},
         10,
         {0, 0},
         2,
         16,
         16,
         "(0,10)"},
        {"same quarter, limit 8", {10, 0}, {0, 10}, 10, {0, 0}, 2, 8, 8, "(0,10)"},
        // cos(-3π/2) is a tiny negative number, printed as "-0" after rounding.
        {"clockwise: three quarters, 48 steps clamped to 16",
         {10, 0},
         {0, 10},
         10,
         {0, 0},
         1,
         16,
         16,
         "(-0,10)"},
        {"clockwise three quarters under limit 32",
         {10, 0},
         {0, 10},
         10,
         {0, 0},
         1,
         32,
         32,
         "(-0,10)"},
        {"start equals end: full circle", {10, 0}, {10, 0}, 10, {0, 0}, 2, 32, 32, "(10,-0)"},
        {"start equals end clockwise: full circle",
         {10, 0},
         {10, 0},
         10,
         {0, 0},
         1,
         32,
         32,
         "(10,0)"},
        {"half circle capped at 16", {10, 0}, {-10, 0}, 10, {0, 0}, 2, 16, 16, "(-10,0)"},
        {"tiny sweep still gives one step",
         {10, 0},
         {9.99, 0.1},
         10,
         {0, 0},
         2,
         16,
         1,
         "(9.999,0.1)"},
        {"end off the circle: last point on the circle",
         {10, 0},
         {0, 20},
         10,
         {0, 0},
         2,
         16,
         16,
         "(0,10)"},
        {"direction 3 is straight", {10, 0}, {0, 10}, 10, {0, 0}, 3, 16, 1, "(0,10)"},
        {"direction 0 is straight", {10, 0}, {0, 10}, 10, {0, 0}, 0, 16, 1, "(0,10)"},
        {"direction 7 is straight", {10, 0}, {0, 10}, 10, {0, 0}, 7, 16, 1, "(0,10)"},
        {"radius 0 is straight", {10, 0}, {0, 10}, 0, {0, 0}, 2, 16, 1, "(0,10)"},
        {"negative radius is straight", {10, 0}, {0, 10}, -1, {0, 0}, 2, 16, 1, "(0,10)"},
    };
    for (const auto& c : cases) {
        const PointList points =
            sample_arc(c.start, c.end, c.radius, c.centre, c.direction, c.limit);
        // An assertion that stops the test, since back() on an empty list is undefined.
        ASSERT_EQ(points.size(), c.count) << c.reason;
        EXPECT_EQ(rounded_text({points.back()}), c.last) << c.reason;
    }
}

TEST(SampleArc, StepsAreEvenAndRunTheRightWay) {
    // 90 degrees in 16 steps: every step is 5.625 degrees.
    const PointList ccw = sample_arc({10, 0}, {0, 10}, 10, {0, 0}, 2, 16);
    // The start point is not in the result, so index i lies i + 1 steps along: index 0 at 5.625
    // degrees and index 7 at 45.
    EXPECT_EQ(rounded_text({ccw[0]}), "(9.952,0.98)");
    EXPECT_EQ(rounded_text({ccw[7]}), "(7.071,7.071)");
    const PointList cw = sample_arc({10, 0}, {0, 10}, 10, {0, 0}, 1, 16);
    // 270 degrees clockwise in 16 steps of 16.875 degrees.
    EXPECT_EQ(rounded_text({cw[0]}), "(9.569,-2.903)");
    // Eight steps of 16.875 degrees are 135 degrees clockwise, which is the lower left diagonal.
    EXPECT_EQ(rounded_text({cw[7]}), "(-7.071,-7.071)");
}

// Only the number of points is checked here, not their values: at least one and at most the limit.
// The finite 1e308 row is included because such coordinates overflow to infinity when squared.
TEST(SampleArc, NonFiniteInputsStayBounded) {
    const struct {
        Point start, end;
        double radius;
        Point centre;
        std::int32_t direction;
    } cases[] = {
        {{kNaN, 0}, {0, 10}, 10, {0, 0}, 2},
        {{10, 0}, {0, 10}, kNaN, {0, 0}, 1},
        {{10, 0}, {0, 10}, kInf, {0, 0}, 2},
        {{kInf, 0}, {-kInf, kInf}, 10, {0, 0}, 1},
        {{10, 0}, {0, 10}, 10, {kInf, kNaN}, 2},
        {{1e308, -1e308}, {-1e308, 1e308}, 1e308, {0, 0}, 2},
        {{0, 0}, {0, 0}, 5, {0, 0}, 1},  // start on the centre
    };
    for (const auto& c : cases) {
        for (std::int32_t limit : {16, 32}) {
            const PointList points =
                sample_arc(c.start, c.end, c.radius, c.centre, c.direction, limit);
            EXPECT_GE(points.size(), 1u);
            EXPECT_LE(points.size(), static_cast<std::size_t>(limit));
        }
    }
    // A NaN radius is not treated as zero: the arc is sampled (with NaN points).
    const PointList nan_radius = sample_arc({10, 0}, {0, 10}, kNaN, {0, 0}, 2, 16);
    // NaN compares false with everything, so a "zero or less" test does not catch it. The quarter
    // still gets its 16 points.
    ASSERT_EQ(nan_radius.size(), 16u);
    EXPECT_TRUE(std::isnan(nan_radius.back().x));
}

}  // namespace
}  // namespace dravel
