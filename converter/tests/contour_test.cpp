/*
 * Checks the geometry of contours and outlines: orientation, axis-parallel shapes, circle fits,
 * reversal, and the joining of holes to an outer contour as one path. Point and vertex results are
 * turned into text, so a single string comparison covers coordinates, order and attached data at
 * once. Outlines are built with numbered texts and arcs, which show where each vertex's data ends
 * up after an operation. The last test feeds NaN and infinities through the same functions.
 */
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry_fixtures.h"
#include "mirelda_to_sontrak/face_layout.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "util/values.h"

namespace dravel {
namespace {

using test::kInf;
using test::kNaN;
using test::points_text;

TEST(Orientation, ClosingPointSignedAreaAndOrient) {
    const Contour ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Contour cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The sign carries the direction, positive for counter-clockwise: the 10 by 10 square gives 2
    // * 100 = 200, and the reversed order gives -200.
    EXPECT_EQ(twice_signed_area(ccw), 200);  // twice the area, closing edge included
    EXPECT_EQ(twice_signed_area(cw), -200);
    EXPECT_EQ(twice_signed_area(Contour{}), 0);

    // The last point is dropped only if it lies strictly less than 0.01 from the first in x and in
    // y. A lone point is its own first and last, yet it must survive.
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

    // Zero area counts as non-negative, so a degenerate contour stays for true and is reversed for
    // false. Reversal turns the whole list round, so the old last point becomes the start. The
    // closing point goes first, and if fewer than three points remain the result is empty.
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

// The share is the axis-parallel part of the perimeter, weighted by length, and the closing edge
// counts: two points make an edge out and one back, hence 2 * sqrt(65). An edge qualifies by a
// slope of 8:1 or by a short step, so (3, 0.75) passes at only 4:1. With no usable edge the share
// must be 0, not the NaN of 0 / 0.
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
        // The share alone does not decide this: the 0.2 square has share 1 but a perimeter of 0.8,
        // and is refused.
        EXPECT_EQ(mostly_rectilinear(c.contour), c.rectilinear) << c.reason;
    }
    // Share 0.82 is enough: a rectangle with one diagonal corner cut.
    const Contour cut = {{0, 0}, {82, 0}, {82, 9}, {73, 18}, {0, 18}};
    EXPECT_TRUE(mostly_rectilinear(cut));
}

// Turns a missing fit into "none" so that accepted and refused polygons share one expected column.
std::string fit_of_polygon(const PointList& polygon) {
    if (const std::optional<Circle> fit = circle_of_polygon(polygon)) {
        return test::points_text({fit->centre}) + " r " + number_text(fit->radius);
    }
    return "none";
}

// A polygon must pass several tests before it counts as a circle. The one against rectilinear
// shapes also refuses small, finely divided circles: a 32-gon of radius 2 has edges of about 0.39,
// so each is a short step that counts as axis-parallel. The "-0" in the octagon row pins the sign
// of a zero centre, so a change in how the centre is computed may alter that text.
TEST(FitCircle, FromGeometryAlone) {
    // Squeezing y by 0.97 makes the bounding box 100 by 97, a ratio of 0.97 and just under the
    // limit of 0.98.
    PointList ellipse = test::regular_polygon({0, 0}, 50, 64);
    for (Point& point : ellipse) point.y *= 0.97;
    PointList closed = test::regular_polygon({10, 20}, 50, 64);
    closed.push_back(closed.front());
    // An octagon is accepted, so removing one vertex tests the lower limit of eight points from
    // just below.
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
        const std::string number = std::to_string(i);
        outline.push_back({points[i], std::string("e").append(number),
                           std::string("t").append(number),
                           Circle{{0, 0}, static_cast<double>(i)}});
    }
    return outline;
}

// Writes the edge text, a slash, the line type and the point, so a vertex with no edge text and
// line type 0 reads "/0(10,20)". Arcs are left out; radii_text covers them.
std::string vertices_text(const Outline& outline) {
    std::string text;
    for (const OutlineVertex& vertex : outline) {
        if (!text.empty()) text += ' ';
        text += vertex.edge_text + "/" + vertex.line_type + test::points_text({vertex.point});
    }
    return text;
}

// The radii run together without a separator, so the result is unambiguous only while each has one
// digit, which holds for up to ten vertices from outline_with_texts.
std::string radii_text(const Outline& outline) {
    std::string text;
    for (const OutlineVertex& vertex : outline) {
        text += vertex.arc ? number_text(vertex.arc->radius) : "-";
    }
    return text;
}

// A vertex's texts and arc belong to the edge that leaves it, so they cannot simply travel with
// the point. In the square, new edge 0 runs from old point 3 to old point 2, which is old edge 2.
// In general new vertex i takes the data of old n - 2 - i, and the last keeps that of the closing
// edge, n - 1. With two points the records are swapped whole instead.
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

// The path runs round the outer contour, crosses from its last point to the hole, goes round,
// repeats the hole's last point, returns to the hole's first point and goes back over the same
// line. The two crossings cancel in the signed area. The hole must run against the outer contour
// so that its area is subtracted: here twice the area is 20000 - 200 = 19800.
TEST(BridgeHoles, PathOutAroundEachHoleAndBack) {
    const Contour outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};  // counter-clockwise
    const Contour hole_ccw = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const Contour triangle_cw = {{50, 50}, {50, 60}, {60, 50}, {50, 50.005}};
    // Has three points, but the last repeats the first, so only two remain once the closing point
    // is dropped.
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

// Here the outline returns to its first vertex before the bridge leaves, so the crossing runs from
// (0,0) to (10,20), whereas bridge_holes crosses from the last outer point (0,100). Added hole
// vertices have an empty edge text and line type 0.
TEST(BridgeHoles, VertexRecordsFollowTheSamePath) {
    const Contour outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Outline vertices = outline_with_texts(outer);
    const std::vector<Contour> holes = {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}};
    EXPECT_EQ(vertices_text(bridge_hole_vertices(vertices, holes)),
              "e0/t0(0,0) e1/t1(100,0) e2/t2(100,100) e3/t3(0,100) e0/t0(0,0) "
              "/0(10,20) /0(20,20) /0(20,10) /0(10,10) /0(10,10) /0(10,20) e0/t0(0,0)");

    // The extra vertex is within 0.01 of the first, so the outline already counts as closed: no
    // copy of e0 is added, and z serves as both ends of the bridge.
    Outline closed = vertices;
    closed.push_back({{0.005, 0}, "z", "z", std::nullopt});
    EXPECT_EQ(vertices_text(bridge_hole_vertices(closed, holes)),
              "e0/t0(0,0) e1/t1(100,0) e2/t2(100,100) e3/t3(0,100) z/z(0.005,0) "
              "/0(10,20) /0(20,20) /0(20,10) /0(10,10) /0(10,10) /0(10,20) z/z(0.005,0)");

    // Without holes the outline comes back as it was, with no closing vertex added.
    EXPECT_EQ(vertices_text(bridge_hole_vertices(vertices, {})), vertices_text(vertices));
    EXPECT_TRUE(bridge_hole_vertices({}, holes).empty());
}

// The discarded results are not pinned; the calls only have to return. Sorting is the delicate
// step, since plain < on values that include NaN is not a valid ordering for std::sort.
TEST(ContourGeometry, NonFiniteCoordinatesDoNotFail) {
    const Contour odd = {{kNaN, 0},    {kInf, -kInf}, {1, kNaN}, {-kInf, 2}, {3, 3},
                         {kNaN, kNaN}, {4, kInf},     {5, 5},    {kNaN, 1}};
    const std::vector<Contour> holes = {odd, {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}};
    (void)twice_signed_area(odd);
    (void)orient_contour(odd, true);
    (void)orient_contour(odd, false);
    (void)is_axis_rectangle({odd[0], odd[1], odd[2], odd[3]});
    (void)axis_share(odd);
    (void)mostly_rectilinear(odd);
    (void)bridge_holes(odd, holes);
    (void)bridge_hole_vertices(outline_with_texts(odd), holes);
    Outline outline = outline_with_texts(odd);
    reverse_outline(outline);
    // Reversal may reorder odd vertices but must not lose or add one.
    EXPECT_EQ(outline.size(), odd.size());
    (void)fit_of_polygon(odd);
}

}  // namespace
}  // namespace dravel
