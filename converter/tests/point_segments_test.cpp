/*
 * Checks how `point` elements are read into segments, how segments become a contour, and how a
 * circle is fitted to them. Most cases hold fixture segments, which contour_xml writes out as a
 * groove element; ParsedXml parses it and read_all chains read_point_segments into read_contour.
 * The circle cases go through fit_of, which gives fit_circle both the segments and the contour
 * made from the same XML. Most results are compared as text, so that one string pins the order of
 * points, their rounding and the sign of zero.
 */
#include "mirelda_to_sontrak/point_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry_fixtures.h"
#include "util/values.h"

namespace dravel {
namespace {

using test::kInf;
using test::kNaN;
using test::ParsedXml;
using test::points_text;
using test::Segment;

// The fixture segments keep radius and direction as strings, so a case can put text such as " 5"
// into the XML.
std::string contour_xml(const std::vector<Segment>& segments) {
    return "<groove>" + test::point_elements(segments) + "</groove>";
}

Contour read_all(const ParsedXml& xml) {
    return read_contour(read_point_segments(xml.first("groove").children("point")));
}

// The direction must be a 32-bit integer from the first to the last character, with one optional
// sign; other text falls back to 3. A readable value is kept even if it is unusual, such as -1. A
// radius that is not a number becomes 0. For `fb`, absent and empty both give "1", while a single
// blank is kept as it is.
TEST(ReadPointSegment, AttributesAndTheirDefaults) {
    const struct {
        const char* attributes;
        double radius;
        std::int32_t direction;
        std::string edge_text;
    } cases[] = {
        {R"(radius="5" arcdirection="2" fb="x")", 5, 2, "x"},
        {"", 0, 3, "1"},                       // everything absent
        {R"(radius=" 5")", 0, 3, "1"},         // radius is not trimmed
        {R"(radius="abc" fb="")", 0, 3, "1"},  // empty fb reads as "1"
        {R"(arcdirection="+2")", 0, 2, "1"},
        {R"(arcdirection="2.0")", 0, 3, "1"},
        {R"(arcdirection=" 2")", 0, 3, "1"},
        {R"(arcdirection="")", 0, 3, "1"},
        {R"(arcdirection="-1")", 0, -1, "1"},
        {R"(arcdirection="2147483648")", 0, 3, "1"},  // overflow
        {R"(arcdirection="+-2")", 0, 3, "1"},
        {R"(fb="0")", 0, 3, "0"},
        {R"(fb=" ")", 0, 3, " "},
    };
    for (const auto& c : cases) {
        // These elements have no startpoint, endpoint or center, so the reader must also accept a
        // point without coordinates.
        const ParsedXml xml(std::string("<point ") + c.attributes + "/>");
        const PointSegment segment = read_point_segment(xml.first("point"));
        EXPECT_EQ(segment.radius, c.radius) << c.attributes;
        EXPECT_EQ(segment.direction, c.direction) << c.attributes;
        EXPECT_EQ(segment.edge_text, c.edge_text) << c.attributes;
    }

    const ParsedXml xml(
        R"x(<point startpoint="(1,2,3)" endpoint="(4,5,6)" center="( 7 , 8 ,9)" radius="nan"/>)x");
    const PointSegment segment = read_point_segment(xml.first("point"));
    // The third coordinate is dropped, and blanks around a number inside the parentheses are
    // accepted. The y values are still positive here: the sign changes later, in read_contour.
    EXPECT_EQ(points_text({segment.start, segment.end, segment.centre}), "(1,2) (4,5) (7,8)");
    // NaN is unequal even to itself, so this radius cannot be a row of the table above, which uses
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(segment.radius));
}

// Twelve arcs of 30 degrees each on a circle of radius 10; `straight` of
// them lose their radius.
std::vector<Segment> twelve_arcs(int straight) {
    std::vector<Segment> segments = test::circle_segments({0, 0}, 10, 12, "10");
    // Works from the last arc backwards: with `straight` 1 only segments[11], the one that closes
    // the circle, becomes straight. More than 12 would make the index negative.
    for (int i = 0; i < straight; ++i) segments[11 - i].radius = "";
    return segments;
}

// The last end repeats the start and is dropped from the contour. That gives 1 + 12 - 1 = 12
// points for chords and 1 + 11 * 6 + 1 - 1 = 67 for sampled arcs.
TEST(ReadContour, ChordsFromTwelveArcsOnSamplingBelow) {
    const struct {
        const char* reason;
        std::vector<Segment> segments;
        std::size_t count;
    } cases[] = {
        // Start, then 12 ends of which the last repeats the start.
        {"12 arcs become chords", twelve_arcs(0), 12},
        // 11 arcs of 30 degrees take 6 steps each, plus the straight end
        // (the closing point) and the start.
        {"11 arcs are sampled", twelve_arcs(1), 67},
        {"an arc with direction 3 still counts for the chords",
         [] {
             auto segments = twelve_arcs(0);
             // 3 is also the fallback for a missing or unreadable arcdirection. If such an arc did
             // not count, only 11 would be left and the contour would be sampled.
             segments[3].direction = "3";
             return segments;
         }(),
         12},
    };
    for (const auto& c : cases) {
        const ParsedXml xml(contour_xml(c.segments));
        EXPECT_EQ(read_all(xml).size(), c.count) << c.reason;
    }
}

// Only the first segment gives its start; each later one continues from the point reached so far.
// The quarter arc advances by 90 / 16 = 5.625 degrees, so its first step is (10 cos 5.625, -10 sin
// 5.625) = (9.952,-0.98). In the case with the end off the circle, (0,30) only supplies the angle:
// the arc stops at (0,-10), and the next line goes straight on to (0,-40).
TEST(ReadContour, OutputCoordinates) {
    const struct {
        const char* reason;
        std::vector<Segment> segments;
        std::string expected;
    } cases[] = {
        {"y negated, zero becomes -0, closing point dropped",
         test::polygon_segments({{0, 0}, {100, 0}, {100, 50}}), "(0,-0) (100,-0) (100,-50)"},
        {"a leading blank in the radius makes the segment straight",
         {test::arc({10, 0}, {0, 10}, " 5", "2", {0, 0})},
         "(10,-0) (0,-10)"},
        {"the start of later segments is not used",
         {test::line({0, 0}, {10, 0}), test::line({55, 55}, {10, 10})},
         "(0,-0) (10,-0) (10,-10)"},
        {"near-duplicate sampled points are dropped",
         {test::line({0, 0}, {0.004, 0}), test::line({0, 0}, {5, 0})},
         "(0,-0) (5,-0)"},
        {"a quarter arc: 16 steps, the last at the end angle",
         {test::arc({10, 0}, {0, 10}, "10", "2", {0, 0})},
         "(10,-0) (9.952,-0.98) (9.808,-1.951) (9.569,-2.903) (9.239,-3.827) (8.819,-4.714) "
         "(8.315,-5.556) (7.73,-6.344) (7.071,-7.071) (6.344,-7.73) (5.556,-8.315) "
         "(4.714,-8.819) (3.827,-9.239) (2.903,-9.569) (1.951,-9.808) (0.98,-9.952) (0,-10)"},
        {"arc end off the circle: the last point stays on the circle",
         {test::arc({10, 0}, {0, 30}, "10", "2", {0, 0}), test::line({0, 30}, {0, 40})},
         "(10,-0) (9.952,-0.98) (9.808,-1.951) (9.569,-2.903) (9.239,-3.827) (8.819,-4.714) "
         "(8.315,-5.556) (7.73,-6.344) (7.071,-7.071) (6.344,-7.73) (5.556,-8.315) "
         "(4.714,-8.819) (3.827,-9.239) (2.903,-9.569) (1.951,-9.808) (0.98,-9.952) (0,-10) "
         "(0,-40)"},
    };
    for (const auto& c : cases) {
        const ParsedXml xml(contour_xml(c.segments));
        EXPECT_EQ(points_text(read_all(xml)), c.expected) << c.reason;
    }
    // Without a first segment there is no start point either, so the contour has to be empty.
    const ParsedXml empty("<groove/>");
    EXPECT_TRUE(read_all(empty).empty());
}

// Writes a missing fit as "none", so that both outcomes fit into one `expected` column.
std::string fit_text(const std::optional<Circle>& fit) {
    if (!fit) return "none";
    return test::points_text({fit->centre}) + " r " + number_text(fit->radius);
}

// The segments are read a second time for fit_circle. They must come from the same XML as the
// contour, because the attributes are taken from the segments and the geometry from the contour.
std::string fit_of(const std::vector<Segment>& segments) {
    const ParsedXml xml(contour_xml(segments));
    const Contour contour = read_all(xml);
    return fit_text(
        fit_circle(read_point_segments(xml.first("groove").children("point")), contour));
}

std::vector<Segment> circle_with_radii(int count, const std::vector<std::string>& radii) {
    std::vector<Segment> segments = test::circle_segments({100, 100}, 50, count, "50");
    // Replaces the leading radii only; the others stay "50". `radii` must not be longer than
    // `count`, as the index is not checked.
    for (std::size_t i = 0; i < radii.size(); ++i) segments[i].radius = radii[i];
    return segments;
}

// The radius shows which path ran: 50.0004 can only come from the attributes, since the geometry
// gives 50 or 50.006. The attributes are used with 8 elements but not with 7, and only while radii
// and centres agree closely and no element is straight.
TEST(FitCircle, AttributesFirstThenGeometry) {
    const struct {
        const char* reason;
        std::vector<Segment> segments;
        std::string expected;
    } cases[] = {
        // Path A keeps the first radius exactly as read; path B rounds the
        // mean distance, which lies near 50. Arcs of 36 degrees sample evenly
        // (7 steps each), so the vertex mean stays at the centre.
        {"one circle in the attributes", circle_with_radii(10, {"50.0004"}),
         "(100,-100) r 50.0004"},
        {"radii 0.04 apart still one circle", circle_with_radii(10, {"50.0004", "50.0404"}),
         "(100,-100) r 50.0004"},
        {"radii 0.06 apart: from the geometry", circle_with_radii(10, {"50.0004", "50.0604"}),
         "(100.003,-100.005) r 50.006"},  // centroid pulled towards the wider arc
        {"7 elements never use the attributes", circle_with_radii(7, {"50.0004"}),
         "(100,-100) r 50"},
        {"a straight element sends it to the geometry",
         [] {
             auto segments = circle_with_radii(10, {"50.0004"});
             // This element adds one vertex instead of 7, which leaves 64 of 70. Their mean moves
             // about 4.6 away from the gap, so the distances to the vertices differ far too much
             // for a circle.
             segments[5].radius = "0";
             return segments;
         }(),
         "none"},  // the straight chord flattens the polygon beyond 0.5
        {"centres 0.05 apart still one circle",
         [] {
             auto segments = circle_with_radii(10, {"50.0004"});
             segments[2].centre = {100.05, 100};
             return segments;
         }(),
         "(100,-100) r 50.0004"},
        {"centres 0.06 apart: from the geometry",
         [] {
             auto segments = circle_with_radii(10, {"50.0004"});
             // Seven of the 70 vertices move up by about 0.06, so the mean moves by 0.06 * 7 / 70
             // = 0.006, as the expected centre shows.
             segments[2].centre = {100, 100.06};
             return segments;
         }(),
         "(100,-100.006) r 50.006"},
        // A circle of radius 2: its sampled edges are short enough to count
        // as axis-parallel, so only the attributes can find it.
        {"small circle from the attributes", test::circle_segments({5, 5}, 2, 8, "2"),
         "(5,-5) r 2"},
        {"small circle from 7 elements", test::circle_segments({5, 5}, 2, 7, "2"), "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_of(c.segments), c.expected) << c.reason;
}

TEST(PointSegments, NonFiniteAttributesDoNotFail) {
    // The third arc has finite points, but 1e308 - (-1e308) is beyond the largest double, about
    // 1.8e308, so differences between its coordinates become infinite during the calculation.
    const std::vector<Segment> segments = {
        test::arc({kNaN, 0}, {0, 10}, "10", "2", {0, 0}),
        test::arc({0, 10}, {kInf, 0}, "nan", "1", {kNaN, 0}),
        test::arc({0, 0}, {1e308, -1e308}, "inf", "2", {-1e308, 1e308}),
    };
    std::string xml_text = "<groove>";
    // Four rounds of three segments and the element added below make 13, enough elements to pass
    // the counts of 8 and 12 that matter in the tests above.
    for (int i = 0; i < 4; ++i) xml_text += test::point_elements(segments);
    xml_text +=
        R"x(<point startpoint="(nan,inf,0)" endpoint="(-inf,nan,0)" radius="-inf" center="(inf,inf,inf)" arcdirection="1"/>)x";
    xml_text += "</groove>";
    const ParsedXml xml(xml_text);
    const Contour contour = read_all(xml);
    // No coordinates are compared. The contour must have points, and the fit below must return,
    // whatever its result.
    EXPECT_FALSE(contour.empty());
    (void)fit_circle(read_point_segments(xml.first("groove").children("point")), contour);
}

}  // namespace
}  // namespace dravel
