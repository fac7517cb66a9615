#include "mirelda_to_sontrak/contour.h"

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

std::string contour_xml(const std::vector<Segment>& segments) {
    return "<groove>" + test::point_elements(segments) + "</groove>";
}

Contour read_all(const ParsedXml& xml) {
    return read_contour(read_point_segments(xml.first("groove").children("point")));
}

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
        const ParsedXml xml(std::string("<point ") + c.attributes + "/>");
        const PointSegment segment = read_point_segment(xml.first("point"));
        EXPECT_EQ(segment.radius, c.radius) << c.attributes;
        EXPECT_EQ(segment.direction, c.direction) << c.attributes;
        EXPECT_EQ(segment.edge_text, c.edge_text) << c.attributes;
    }

    const ParsedXml xml(
        R"x(<point startpoint="(1,2,3)" endpoint="(4,5,6)" center="( 7 , 8 ,9)" radius="nan"/>)x");
    const PointSegment segment = read_point_segment(xml.first("point"));
    EXPECT_EQ(points_text({segment.start, segment.end, segment.centre}), "(1,2) (4,5) (7,8)");
    EXPECT_TRUE(std::isnan(segment.radius));
}

// Twelve arcs of 30 degrees each on a circle of radius 10; `straight` of
// them lose their radius.
std::vector<Segment> twelve_arcs(int straight) {
    std::vector<Segment> segments = test::circle_segments({0, 0}, 10, 12, "10");
    for (int i = 0; i < straight; ++i) segments[11 - i].radius = "";
    return segments;
}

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
    const ParsedXml empty("<groove/>");
    EXPECT_TRUE(read_all(empty).empty());
}

TEST(Orientation, ClosingPointSignedAreaAndOrient) {
    const Contour ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Contour cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(signed_area(ccw), 200);  // twice the area, closing edge included
    EXPECT_EQ(signed_area(cw), -200);
    EXPECT_EQ(signed_area({}), 0);

    const struct {
        const char* reason;
        Contour input;
        std::string dropped;
    } closing[] = {
        {"within 0.01 in both axes", {{0, 0}, {5, 0}, {0.009, -0.009}}, "(0,0) (5,0)"},
        {"0.01 apart is not within", {{0, 0}, {5, 0}, {0.01, 0}}, "(0,0) (5,0) (0.01,0)"},
        {"one point is kept", {{1, 1}}, "(1,1)"},
        {"two equal points lose one", {{1, 1}, {1, 1}}, "(1,1)"},
    };
    for (const auto& c : closing) {
        EXPECT_EQ(points_text(drop_closing_point(c.input)), c.dropped) << c.reason;
    }

    const struct {
        const char* reason;
        Contour input;
        bool want_non_negative;
        std::string expected;
    } orient[] = {
        {"counter-clockwise kept", ccw, true, "(0,0) (10,0) (10,10) (0,10)"},
        {"counter-clockwise turned", ccw, false, "(0,10) (10,10) (10,0) (0,0)"},
        {"clockwise turned", cw, true, "(10,0) (10,10) (0,10) (0,0)"},
        {"clockwise kept", cw, false, "(0,0) (0,10) (10,10) (10,0)"},
        {"zero area kept for a true flag", {{0, 0}, {1, 0}, {2, 0}}, true, "(0,0) (1,0) (2,0)"},
        {"zero area turned for a false flag", {{0, 0}, {1, 0}, {2, 0}}, false, "(2,0) (1,0) (0,0)"},
        {"closing point dropped first",
         {{0, 0}, {10, 0}, {10, 10}, {0, 0.005}},
         true,
         "(0,0) (10,0) (10,10)"},
        {"three points with a closing repeat are too few", {{0, 0}, {10, 0}, {0.001, 0}}, true, ""},
    };
    for (const auto& c : orient) {
        EXPECT_EQ(points_text(orient_contour(c.input, c.want_non_negative)), c.expected)
            << c.reason;
    }
}

TEST(IsAxisRectangle, SortedRoundedCoordinates) {
    const struct {
        const char* reason;
        Contour contour;
        bool expected;
    } cases[] = {
        {"plain rectangle", {{0, 0}, {10, 0}, {10, -5}, {0, -5}}, true},
        {"corners within 0.019", {{0, 0}, {10, 0.019}, {10.019, -5}, {0, -5.019}}, true},
        {"0.02 apart is too far", {{0.02, 0}, {10, 0}, {10, -5}, {0, -5}}, false},
        {"0.0196 rounds to 0.02", {{0.0196, 0}, {10, 0}, {10, -5}, {0, -5}}, false},
        {"corner pairing is not tested", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}, true},
        {"three points", {{0, 0}, {10, 0}, {10, 10}}, false},
        {"five points", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
        {"a slanted side", {{0, 0}, {10, 0}, {11, 10}, {0, 10}}, false},
        {"NaN sorts last", {{kNaN, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"all NaN", {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}, false},
        {"infinities", {{-kInf, 0}, {kInf, 0}, {kInf, 10}, {-kInf, 10}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_axis_rectangle(c.contour), c.expected) << c.reason;
}

TEST(AxisShare, AxisParallelEdgesAndPerimeter) {
    const struct {
        const char* reason;
        Contour contour;
        double share;
        double perimeter;
        bool rectilinear;
    } cases[] = {
        {"rectangle", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 1, 300, true},
        {"diamond of long diagonal edges",
         {{0, 10}, {10, 0}, {20, 10}, {10, 20}},
         0,
         4 * std::sqrt(200.0),
         false},
        {"steep 8:1 edges count", {{0, 0}, {8, 1}}, 1, 2 * std::sqrt(65.0), true},
        {"7.9:1 edges do not", {{0, 0}, {7.9, 1}}, 0, 2 * std::sqrt(63.41), false},
        {"short steps count (|dy| <= 0.75)", {{0, 0}, {3, 0.75}}, 1, 2 * std::sqrt(9.5625), true},
        {"edges shorter than 1e-6 are ignored", {{0, 0}, {0, 0}, {1e-7, 0}}, 0, 0, false},
        {"a perimeter below 1 is never rectilinear",
         {{0, 0}, {0.2, 0}, {0.2, 0.2}, {0, 0.2}},
         1,
         0.8,
         false},
    };
    for (const auto& c : cases) {
        const AxisShare result = axis_share(c.contour);
        EXPECT_DOUBLE_EQ(result.share, c.share) << c.reason;
        EXPECT_DOUBLE_EQ(result.perimeter, c.perimeter) << c.reason;
        EXPECT_EQ(mostly_rectilinear(c.contour), c.rectilinear) << c.reason;
    }
    // Share 0.82 is enough: a rectangle with one diagonal corner cut.
    const Contour cut = {{0, 0}, {82, 0}, {82, 9}, {73, 18}, {0, 18}};
    EXPECT_TRUE(mostly_rectilinear(cut));
}

std::string fit_text(const std::optional<Circle>& fit) {
    if (!fit) return "none";
    return test::points_text({fit->centre}) + " r " + number_text(fit->radius);
}

std::string fit_of(const std::vector<Segment>& segments) {
    const ParsedXml xml(contour_xml(segments));
    const Contour contour = read_all(xml);
    return fit_text(
        fit_circle(read_point_segments(xml.first("groove").children("point")), contour));
}

std::vector<Segment> circle_with_radii(int count, const std::vector<std::string>& radii) {
    std::vector<Segment> segments = test::circle_segments({100, 100}, 50, count, "50");
    for (std::size_t i = 0; i < radii.size(); ++i) segments[i].radius = radii[i];
    return segments;
}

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

std::string fit_of_polygon(const PointList& polygon) {
    const ParsedXml xml("<groove/>");
    return fit_text(
        fit_circle(read_point_segments(xml.first("groove").children("point")), polygon));
}

TEST(FitCircle, FromGeometryAlone) {
    PointList ellipse = test::regular_polygon({0, 0}, 50, 64);
    for (Point& point : ellipse) point.y *= 0.97;
    PointList closed = test::regular_polygon({10, 20}, 50, 64);
    closed.push_back(closed.front());
    PointList seven = test::regular_polygon({0, 0}, 50, 8);
    seven.pop_back();

    const struct {
        const char* reason;
        PointList polygon;
        std::string expected;
    } cases[] = {
        {"64-gon of radius 50", test::regular_polygon({10, 20}, 50, 64), "(10,20) r 50"},
        {"closing point dropped first", closed, "(10,20) r 50"},
        {"32-gon of radius 2 reads as rectilinear", test::regular_polygon({0, 0}, 2, 32), "none"},
        {"box ratio below 0.98", ellipse, "none"},
        {"octagon: spread 0 on eight points", test::regular_polygon({0, 0}, 50, 8), "(-0,-0) r 50"},
        {"seven points are too few", seven, "none"},
        {"square of eight points is rectilinear",
         {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}},
         "none"},
        {"mean distance below 0.5", test::regular_polygon({0, 0}, 0.4, 16), "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_of_polygon(c.polygon), c.expected) << c.reason;
}

// Vertex i carries the texts "ei" and "ti" and an arc of radius i.
Outline outline_with_texts(const Contour& points) {
    Outline outline;
    for (std::size_t i = 0; i < points.size(); ++i) {
        outline.push_back({points[i], "e" + std::to_string(i), "t" + std::to_string(i),
                           Circle{{0, 0}, static_cast<double>(i)}});
    }
    return outline;
}

std::string vertices_text(const Outline& outline) {
    std::string text;
    for (const OutlineVertex& vertex : outline) {
        if (!text.empty()) text += ' ';
        text += vertex.edge_text + "/" + vertex.line_type + test::points_text({vertex.point});
    }
    return text;
}

std::string radii_text(const Outline& outline) {
    std::string text;
    for (const OutlineVertex& vertex : outline) {
        text += vertex.arc ? number_text(vertex.arc->radius) : "-";
    }
    return text;
}

TEST(ReverseOutline, EdgesKeepTheirTexts) {
    const Contour square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const struct {
        const char* reason;
        Contour points;
        std::string vertices_after;
        std::string radii_after;
    } cases[] = {
        {"four vertices: old 2, 1, 0, 3 give the texts of new 0, 1, 2, 3", square,
         "e2/t2(10,0) e1/t1(10,10) e0/t0(0,10) e3/t3(0,0)", "3210"},
        {"three vertices: old 1, 0, 2 give the texts",
         {{0, 0}, {10, 0}, {0, 10}},
         "e1/t1(0,10) e0/t0(10,0) e2/t2(0,0)",
         "210"},
        {"two points swap, texts with them", {{1, 1}, {2, 2}}, "e1/t1(2,2) e0/t0(1,1)", "10"},
        {"nothing to turn", {}, "", ""},
    };
    for (const auto& c : cases) {
        Outline outline = outline_with_texts(c.points);
        reverse_outline(outline);
        EXPECT_EQ(vertices_text(outline), c.vertices_after) << c.reason;
        EXPECT_EQ(radii_text(outline), c.radii_after) << c.reason;
    }
}

TEST(BridgeHoles, PathOutAroundEachHoleAndBack) {
    const Contour outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};  // counter-clockwise
    const Contour hole_ccw = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const Contour triangle_cw = {{50, 50}, {50, 60}, {60, 50}, {50, 50.005}};
    const Contour too_small = {{70, 70}, {80, 80}, {70, 70}};
    const struct {
        const char* reason;
        Contour outer;
        std::vector<Contour> holes;
        std::string expected;
    } cases[] = {
        {"no holes: unchanged, closing point included",
         {{0, 0}, {100, 0}, {100, 100}, {0, 0}},
         {},
         "(0,0) (100,0) (100,100) (0,0)"},
        {"one square hole, turned against the outer contour",
         outer,
         {hole_ccw},
         "(0,0) (100,0) (100,100) (0,100) (10,20) (20,20) (20,10) (10,10) (10,10) (10,20) "
         "(0,100) (0,0)"},
        {"a clockwise hole keeps its order; its closing point is dropped",
         outer,
         {triangle_cw},
         "(0,0) (100,0) (100,100) (0,100) (50,50) (50,60) (60,50) (60,50) (50,50) (0,100) (0,0)"},
        {"a hole of fewer than three points is skipped",
         outer,
         {too_small, hole_ccw},
         "(0,0) (100,0) (100,100) (0,100) (10,20) (20,20) (20,10) (10,10) (10,10) (10,20) "
         "(0,100) (0,0)"},
        {"only skipped holes: the first point closes the path",
         outer,
         {too_small},
         "(0,0) (100,0) (100,100) (0,100) (0,0)"},
        {"clockwise outer: holes run counter-clockwise",
         {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
         {triangle_cw},
         "(0,0) (0,100) (100,100) (100,0) (60,50) (50,60) (50,50) (50,50) (60,50) (100,0) (0,0)"},
        {"empty outer stays empty", {}, {hole_ccw}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(points_text(bridge_holes(c.outer, c.holes)), c.expected) << c.reason;
    }
}

TEST(BridgeHoles, VertexRecordsFollowTheSamePath) {
    const Contour outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Outline vertices = outline_with_texts(outer);
    const std::vector<Contour> holes = {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}};
    EXPECT_EQ(vertices_text(bridge_hole_vertices(vertices, holes)),
              "e0/t0(0,0) e1/t1(100,0) e2/t2(100,100) e3/t3(0,100) e0/t0(0,0) "
              "/0(10,20) /0(20,20) /0(20,10) /0(10,10) /0(10,10) /0(10,20) e0/t0(0,0)");

    Outline closed = vertices;
    closed.push_back({{0.005, 0}, "z", "z", std::nullopt});
    EXPECT_EQ(vertices_text(bridge_hole_vertices(closed, holes)),
              "e0/t0(0,0) e1/t1(100,0) e2/t2(100,100) e3/t3(0,100) z/z(0.005,0) "
              "/0(10,20) /0(20,20) /0(20,10) /0(10,10) /0(10,10) /0(10,20) z/z(0.005,0)");

    EXPECT_EQ(vertices_text(bridge_hole_vertices(vertices, {})), vertices_text(vertices));
    EXPECT_TRUE(bridge_hole_vertices({}, holes).empty());
}

TEST(ContourGeometry, NonFiniteCoordinatesDoNotFail) {
    const Contour odd = {{kNaN, 0},    {kInf, -kInf}, {1, kNaN}, {-kInf, 2}, {3, 3},
                         {kNaN, kNaN}, {4, kInf},     {5, 5},    {kNaN, 1}};
    const std::vector<Contour> holes = {odd, {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}};
    (void)signed_area(odd);
    (void)orient_contour(odd, true);
    (void)orient_contour(odd, false);
    (void)is_axis_rectangle({odd[0], odd[1], odd[2], odd[3]});
    (void)axis_share(odd);
    (void)mostly_rectilinear(odd);
    (void)bridge_holes(odd, holes);
    (void)bridge_hole_vertices(outline_with_texts(odd), holes);
    Outline outline = outline_with_texts(odd);
    reverse_outline(outline);
    EXPECT_EQ(outline.size(), odd.size());
    (void)fit_of_polygon(odd);

    const std::vector<Segment> segments = {
        test::arc({kNaN, 0}, {0, 10}, "10", "2", {0, 0}),
        test::arc({0, 10}, {kInf, 0}, "nan", "1", {kNaN, 0}),
        test::arc({0, 0}, {1e308, -1e308}, "inf", "2", {-1e308, 1e308}),
    };
    std::string xml_text = "<groove>";
    for (int i = 0; i < 4; ++i) xml_text += test::point_elements(segments);
    xml_text +=
        R"x(<point startpoint="(nan,inf,0)" endpoint="(-inf,nan,0)" radius="-inf" center="(inf,inf,inf)" arcdirection="1"/>)x";
    xml_text += "</groove>";
    const ParsedXml xml(xml_text);
    const Contour contour = read_all(xml);
    EXPECT_FALSE(contour.empty());
    (void)fit_circle(read_point_segments(xml.first("groove").children("point")), contour);
}

}  // namespace
}  // namespace dravel
