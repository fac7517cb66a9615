/*
 * Follows a plate outline from its XML points to the contour used for cutting. read_plate_outline
 * turns the points, or the plate size when there are none, into vertices with an edge text, a line
 * type and an optional circle, with the y of read points negated. recognise_arcs then adds circles
 * to vertices of polylines that follow an arc, and cutting_outline uses those circles, so it has
 * to run after recognition. Helpers print outlines and arcs as short strings for the case tables.
 * Arc recognition is also compared with a slow literal version on random shapes and held to a time
 * limit.
 */
#include "mirelda_to_sontrak/plate_outline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "geometry/contour.h"
#include "geometry_fixtures.h"
#include "noted_lines.h"
#include "report/panel_result.h"
#include "util/value_range.h"
#include "util/values.h"

namespace dravel {
namespace {

using test::kInf;
using test::kNaN;
using test::kPi;
using test::ParsedXml;
using test::points_text;
using test::Segment;

// The arguments run front, back, left, right, which is not the order left, right, front, back in
// which the sides are tested. Each text is made from its number, so a text seen on a vertex tells
// which side supplied it.
Banding banding_of(double front, double back, double left, double right) {
    const auto edge = [](double value) { return EdgeBanding{number_text(value), value}; };
    return {edge(front), edge(back), edge(left), edge(right)};
}

// Each vertex is written as edge text, slash, line type, so "a/0 0/1" is an edge text "a" of type
// 0 followed by an edge text "0" of type 1.
std::string vertices_text(const Outline& outline) {
    std::string text;
    for (const OutlineVertex& vertex : outline) {
        if (!text.empty()) text += ' ';
        text += vertex.edge_text + "/" + vertex.line_type;
    }
    return text;
}

// The arcs of an outline as a list of their own, the way the tables give them.
using Arcs = std::vector<std::optional<Circle>>;

// The list of arcs may be shorter than the points, and vertices beyond its end get no circle. Edge
// text and line type are fixed fillers here.
Outline outline_from(const Contour& points, const Arcs& arcs = {}) {
    Outline outline;
    for (std::size_t i = 0; i < points.size(); ++i) {
        outline.push_back({points[i], "1", "0", i < arcs.size() ? arcs[i] : std::nullopt});
    }
    return outline;
}

// Unmarked vertices keep an empty entry, so an index in the result is the index of the vertex.
Arcs arcs_of(const Outline& outline) {
    Arcs arcs;
    for (const OutlineVertex& vertex : outline) arcs.push_back(vertex.arc);
    return arcs;
}

// recognise_arcs on an outline made of these points and arcs.
Arcs recognised(const Contour& points, const Arcs& arcs, PanelNotes log) {
    // recognise_arcs writes its marks into the outline in place, so a fresh outline is built and
    // the caller's lists stay unchanged.
    Outline outline = outline_from(points, arcs);
    recognise_arcs(outline, log);
    return arcs_of(outline);
}

// A vertex without a circle prints as a dash, which keeps the positions countable. A circle prints
// as centre and radius, for example "(500,-50)r50".
std::string arcs_text(const Arcs& arcs) {
    std::string text;
    for (const std::optional<Circle>& arc : arcs) {
        if (!text.empty()) text += ' ';
        text += arc ? points_text({arc->centre}) + "r" + number_text(arc->radius) : "-";
    }
    return text;
}

// The plate size is fixed at 600 x 400. Reading yields facts beside the outline, and these reach
// the log through note_outline, so a caller that passes no log sees none of them.
Outline outline_of(const std::string& plate_children, const Banding& banding,
                   Logged* logged = nullptr) {
    const ParsedXml xml("<plate>" + plate_children + "</plate>");
    ReadOutline read = read_plate_outline(xml.first("plate"), 600, 400, banding);
    if (logged) note_outline(read.facts, logged->sink());
    // A member of a local object is not moved by a plain return, so without the explicit move the
    // outline would be copied.
    return std::move(read.outline);
}

std::string points_xml(const std::vector<Segment>& segments) {
    return "<points>" + test::point_elements(segments) + "</points>";
}

// Log lines are compared as whole strings, so the three leading spaces are part of the expected
// text.
const char* const clockwise_warning =
    "   ⚠ Sontrak坐标下轮廓为顺时针（Y 翻转导致），自动反转为逆时针";

// Three inputs lead to the rectangle made from the plate size: no points element, an empty one,
// and a first one without any point, in which case the second points element is not looked at. The
// corners run counter-clockwise from (0,400) with y positive, unlike points that were read.
// Corners at x = 0 take the left text "1" and those at x = 600 the right text "2".
TEST(PlateOutline, DefaultRectangleWithBandingTexts) {
    const Banding banding = banding_of(0, 0, 1, 2);
    for (const char* children : {"", "<points/>",
                                 "<points><x/></points><points>"
                                 "<point startpoint=\"(0,0,0)\" endpoint=\"(5,5,0)\"/></points>"}) {
        Logged logged;
        const Outline outline = outline_of(children, banding, &logged);
        EXPECT_EQ(points_text(outline_points(outline)), "(0,400) (0,-0) (600,-0) (600,400)")
            << children;
        EXPECT_EQ(vertices_text(outline), "1/0 1/0 2/0 2/0") << children;
        EXPECT_EQ(arcs_text(arcs_of(outline)), "- - - -") << children;
        // Noted, for the check of machining outside it, but no log line.
        ASSERT_EQ(logged.notes.size(), 1u);
        // The outline taken from the size is reported as a note of its own kind, so later checks
        // can tell it from an outline that was drawn.
        EXPECT_TRUE(std::holds_alternative<OutlineFromSizeNote>(logged.notes[0]));
        EXPECT_TRUE(logged.lines().empty());
        // Adding the front banding 0 to the negated zero gives an ordinary zero.
        EXPECT_EQ(points_text(cutting_outline(outline, banding, 600, 400)),
                  "(1,400) (1,0) (598,0) (598,400)");
    }

    // Sides tested in the order left, right, front, back: a plate narrower
    // than 0.01 takes the left text everywhere.
    const ParsedXml xml("<plate/>");
    // The four texts differ while the numbers are all 0, so the result shows nothing but the
    // choice of side.
    const Banding texts = {{"F", 0}, {"B", 0}, {"L", 0}, {"R", 0}};
    const Outline thin = read_plate_outline(xml.first("plate"), 0.004, 300.0004, texts).outline;
    EXPECT_EQ(points_text(outline_points(thin)), "(0,300) (0,-0) (0.004,-0) (0.004,300)");
    EXPECT_EQ(vertices_text(thin), "L/0 L/0 L/0 L/0");
}

// An edge text belongs to the edge that starts at its vertex. A missing or empty fb gives the text
// "1", and fb="0" is the case that gives line type 1.
TEST(PlateOutline, ReadsPointsWithEdgeTextsAndOrientation) {
    const Banding banding = banding_of(0, 0, 0, 0);
    // 40 degrees clockwise from the top of a circle of radius 200: 8 steps.
    const Point arc_end = test::on_circle({600, 200}, 200, kPi / 2 - 40 * kPi / 180);
    // The expected strings are in the forms of points_text, vertices_text and arcs_text, and
    // warned tells whether the reversal is expected in the log.
    const struct {
        const char* reason;
        std::vector<Segment> segments;
        std::string points;
        std::string vertices;
        std::string arcs;
        bool warned;
    } cases[] = {
        {"clockwise in Mirelda: counter-clockwise after the flip, closing vertex dropped",
         [] {
             // With y pointing up these corners run clockwise, and negating y turns them
             // counter-clockwise, so nothing has to be reversed.
             auto s = test::polygon_segments({{0, 0}, {0, 400}, {600, 400}, {600, 0}});
             s[0].extra = R"(fb="a")";
             s[1].extra = R"(fb="0")";
             s[2].extra = R"(fb="")";
             return s;
         }(),
         "(0,-0) (0,-400) (600,-400) (600,-0)", "a/0 0/1 1/0 1/0", "- - - -", false},
        {"counter-clockwise in Mirelda is reversed, edges keep their texts",
         [] {
             // This order becomes clockwise after the flip and is reversed. The texts then shift
             // against the vertices so that they stay on their edges: c ran from (600,400) to
             // (0,400), and the reversed outline starts at (0,-400) with that same edge, so the
             // texts read c b a d.
             auto s = test::polygon_segments({{0, 0}, {600, 0}, {600, 400}, {0, 400}});
             s[0].extra = R"(fb="a")";
             s[1].extra = R"(fb="b")";
             s[2].extra = R"(fb="c")";
             s[3].extra = R"(fb="d")";
             return s;
         }(),
         "(0,-400) (600,-400) (600,-0) (0,-0)", "c/0 b/0 a/0 d/0", "- - - -", true},
        {"closing vertex within 0.01 in Mirelda coordinates is dropped",
         {test::line({0, 0}, {0, 400}), test::line({0, 400}, {600, 400}),
          test::line({600, 400}, {0.009, -0.009})},
         "(0,-0) (0,-400) (600,-400)",
         "1/0 1/0 1/0",
         "- - -",
         false},
        {"near-duplicates go with their texts; the next vertex meets the same predecessor",
         {test::line({0, 0}, {0, 400}),
          {{0, 400}, {0.006, 400}, "", "", {}, R"(fb="x")"},
          {{0.006, 400}, {0.012, 400}, "", "", {}, R"(fb="y")"},
          test::line({0.012, 400}, {600, 400}),
          test::line({600, 400}, {600, 0})},
         "(0,-0) (0,-400) (0.012,-400) (600,-400) (600,-0)",
         "1/0 x/0 1/0 1/0 1/0",
         "- - - - -",
         false},
        {"one straight element: the missing edge text copies the last",
         {{{0, 0}, {0, 400}, "", "", {}, R"(fb="k")"}},
         "(0,-0) (0,-400)",
         "k/0 k/0",
         "- -",
         false},
        {"arc vertices carry the centre (y negated) and the radius as read",
         {test::line({0, 0}, {0, 400}), test::line({0, 400}, {600, 400}),
          test::arc({600, 400}, arc_end, "200.0004", "1", {600, 200}),
          test::line(arc_end, {arc_end.x, 0}), test::line({arc_end.x, 0}, {0, 0})},
         "(0,-0) (0,-400) (600,-400) (617.431,-399.239) (634.73,-396.962) (651.764,-393.186) "
         "(668.404,-387.939) (684.524,-381.262) (700,-373.205) (714.716,-363.831) "
         "(728.558,-353.209) (728.558,-0)",
         "1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0 1/0",
         // The start of the arc belongs to the straight element before it.
         "- - - (600,-200)r200.0004 (600,-200)r200.0004 (600,-200)r200.0004 "
         "(600,-200)r200.0004 (600,-200)r200.0004 (600,-200)r200.0004 (600,-200)r200.0004 "
         "(600,-200)r200.0004 -",
         false},
        {"a direction other than 1, 2 or 3 is sampled straight but marked as an arc",
         {test::line({0, 0}, {0, 400}), test::line({0, 400}, {600, 400}),
          test::arc({600, 400}, {600, 0}, "200", "5", {600, 200}), test::line({600, 0}, {0, 0})},
         "(0,-0) (0,-400) (600,-400) (600,-0)",
         "1/0 1/0 1/0 1/0",
         "- - - (600,-200)r200",
         false},
    };
    // In the case of near-duplicates (0.006,400) lies within 0.01 of (0,400) and is dropped
    // together with its text y. The next vertex (0.012,400) is again measured from (0,400), is
    // 0.012 away and stays. In the arc case 40 degrees in 8 steps are 5 degrees each, so the first
    // new vertex has x = 600 + 200 sin 5° = 617.431.
    for (const auto& c : cases) {
        Logged logged;
        const Outline outline = outline_of(points_xml(c.segments), banding, &logged);
        EXPECT_EQ(points_text(outline_points(outline)), c.points) << c.reason;
        EXPECT_EQ(vertices_text(outline), c.vertices) << c.reason;
        EXPECT_EQ(arcs_text(arcs_of(outline)), c.arcs) << c.reason;
        // The whole log is compared, so any line besides the expected warning fails the case as
        // well.
        EXPECT_EQ(logged.lines(), c.warned ? std::vector<std::string>{clockwise_warning}
                                           : std::vector<std::string>{})
            << c.reason;
    }
}

// The corners start clockwise. Reversal puts (10,0) first, and each text stays with its edge: a
// joined (0,0) and (0,10) and now starts at (0,10), the third vertex.
TEST(PlateOutline, ReorientAfterMirrorIsSilent) {
    Outline outline = {{{0, 0}, "a", "0", std::nullopt},
                       {{0, 10}, "b", "0", std::nullopt},
                       {{10, 10}, "c", "0", std::nullopt},
                       {{10, 0}, "d", "0", std::nullopt}};
    reorient_outline(outline);
    EXPECT_EQ(points_text(outline_points(outline)), "(10,0) (10,10) (0,10) (0,0)");
    EXPECT_EQ(vertices_text(outline), "c/0 b/0 a/0 d/0");

    reorient_outline(outline);  // already counter-clockwise
    EXPECT_EQ(points_text(outline_points(outline)), "(10,0) (10,10) (0,10) (0,0)");

    // Two points enclose no area and so have no direction; the outline has to come back unchanged.
    Outline two = outline_from({{0, 0}, {1, 1}});
    reorient_outline(two);
    EXPECT_EQ(points_text(outline_points(two)), "(0,0) (1,1)");
}

// The plate outline of the semicircle example, in output coordinates: a
// 500 x 100 rectangle whose right side is a semicircle of radius 50 drawn as
// 20 equal straight segments. Vertices 2 to 22 lie on the circle.
Contour semicircle_outline() {
    Contour points = {{0, -0.0}, {0, -100}, {500, -100}};
    // k = 0 would repeat (500,-100), which is already vertex 2, so the loop starts at 1. It ends
    // at (500,0) and brings the outline to 23 vertices.
    for (int k = 1; k <= 20; ++k) {
        const Point p = test::on_circle({500, -50}, 50, -kPi / 2 + kPi * k / 20);
        points.push_back({round3(p.x), round3(p.y)});
    }
    return points;
}

// Gives the same closed outline starting at another vertex, which moves the seam between last and
// first into the middle of the arc. The index must not exceed the number of points.
Contour rotated(const Contour& points, std::size_t first) {
    Contour result(points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
    result.insert(result.end(), points.begin(),
                  points.begin() + static_cast<std::ptrdiff_t>(first));
    return result;
}

// Prints one character for each vertex, so a position in the string is a vertex index.
std::string marked_indices(const Arcs& arcs) {
    std::string text;
    for (const std::optional<Circle>& arc : arcs) text += arc ? '*' : '.';
    return text;
}

TEST(RecogniseArcs, PolylineSemicircleFromTheInput) {
    std::vector<Segment> segments = {test::line({0, 0}, {0, 100}),
                                     test::line({0, 100}, {500, 100})};
    // In input coordinates the angle falls from 90 to -90 degrees, which is clockwise; the flip of
    // y makes it counter-clockwise, so no warning is expected. The closing line then returns to
    // (0,0), and that repeated vertex is dropped, leaving 23.
    for (int k = 0; k < 20; ++k) {
        segments.push_back(
            test::line(test::on_circle({500, 50}, 50, kPi / 2 - kPi * k / 20),
                       test::on_circle({500, 50}, 50, kPi / 2 - kPi * (k + 1) / 20)));
    }
    segments.push_back(test::line(test::on_circle({500, 50}, 50, -kPi / 2), {0, 0}));
    const Banding banding = banding_of(1, 1, 1, 1);
    Logged logged;
    Outline outline = outline_of(points_xml(segments), banding, &logged);
    ASSERT_EQ(outline.size(), 23u);
    // At this point nothing may have been noted, so the log line checked below must come from the
    // recognition.
    EXPECT_TRUE(logged.notes.empty());

    recognise_arcs(outline, logged.sink());
    EXPECT_EQ(logged.lines(),
              std::vector<std::string>{"   ✓ 折线外轮廓圆弧 21 个顶点按真弧做开料内缩"});
    EXPECT_EQ(marked_indices(arcs_of(outline)), "..*********************");
    EXPECT_EQ(arcs_text({outline[2].arc}), "(500,-50)r50");

    // All four bandings are 1, so the arc inset is 1 and the marked vertices land on radius 50 - 1
    // = 49. That includes the last one, which lies on the front side but moves towards the centre
    // because it is marked. The two unmarked vertices move off their sides instead: (0,-0) off
    // left and front, (0,-100) off the left alone.
    const Contour cut = cutting_outline(outline, banding, 600, 400);
    for (std::size_t i = 2; i < cut.size(); ++i) {
        EXPECT_NEAR(distance(cut[i], {500, -50}), 49, 0.001) << i;
    }
    EXPECT_EQ(points_text({cut[0], cut[1]}), "(1,1) (1,-100)");
}

TEST(RecogniseArcs, RunsAndTheirLimits) {
    const Contour semicircle = semicircle_outline();
    Contour collinear;
    for (int i = 0; i < 8; ++i) collinear.push_back({10.0 * i, 5});
    Contour small_circle;
    for (int k = 0; k < 32; ++k) {
        const Point p = test::on_circle({10, -10}, 1.5, 2 * kPi * k / 32);
        small_circle.push_back({round3(p.x), round3(p.y)});
    }
    // The circles set beforehand match nothing in the outline. Vertex 5 lies among the first eight
    // of the run starting at 2 and is stepped over, while vertex 20 ends the run. Vertices 2 to 19
    // without 5 are newly marked, which makes 17, and 21 and 22 are too few for a run of their
    // own.
    Arcs premarked(semicircle.size());
    premarked[5] = Circle{{1, 2}, 3};
    premarked[20] = Circle{{1, 2}, 3};

    const struct {
        const char* reason;
        Contour points;
        Arcs arcs;
        std::string marked;
        // Counts the vertices marked by the call and not those marked before; 0 means that no log
        // line is expected.
        std::size_t counted;
    } cases[] = {
        {"semicircle between straight sides", semicircle, {}, "..*********************", 21},
        {"run cut by the start continues forward from the last vertex",
         rotated(semicircle, 19),
         {},
         "****..*****************",
         21},
        {"run cut by the start continues backward from vertex 0",
         rotated(semicircle, 5),
         {},
         "******************..***",
         21},
        {"marked vertices are skipped and end runs", semicircle, premarked,
         "..*******************..", 17},
        {"eight collinear vertices are too straight", collinear, {}, "........", 0},
        {"a circle of radius 1.5 is too small", small_circle, {}, std::string(32, '.'), 0},
        {"fewer than 8 vertices: nothing marked",
         Contour(semicircle.begin(), semicircle.begin() + 7),
         {},
         ".......",
         0},
    };
    // The rotated outlines need the step across the seam. With a start at 19 the run reaches the
    // last vertex and goes on to vertices 0 to 3. With a start at 5 the run begins at vertex 0 and
    // the three vertices at the end are reached by going backward.
    for (const auto& c : cases) {
        Logged logged;
        const Arcs arcs = recognised(c.points, c.arcs, logged.sink());
        EXPECT_EQ(marked_indices(arcs), c.marked) << c.reason;
        const std::vector<std::string> expected_log =
            c.counted == 0
                ? std::vector<std::string>{}
                : std::vector<std::string>{"   ✓ 折线外轮廓圆弧 " + std::to_string(c.counted) +
                                           " 个顶点按真弧做开料内缩"};
        EXPECT_EQ(logged.lines(), expected_log) << c.reason;
    }
}

TEST(RecogniseArcs, LongRunsStayFast) {
    // A polyline winding round one circle again and again, with a step that
    // never lands on an earlier vertex, is a single run of 100,000 vertices.
    const struct {
        double radius;
        // The steps per turn are not whole numbers, so later turns fall between the vertices of
        // the earlier ones.
        double steps_per_turn;
    } cases[] = {{2000, 500.3}, {50, 63.7}};
    for (const auto& c : cases) {
        const int count = 100000;
        Contour circle;
        for (int k = 0; k < count; ++k) {
            const Point p = test::on_circle({0, 0}, c.radius, 2 * kPi * k / c.steps_per_turn);
            circle.push_back({round3(p.x), round3(p.y)});
        }
        Outline outline = outline_from(circle);
        Logged logged;
        // The clock starts after the outline is built, so the limit covers recognition alone.
        // Rescanning the run for each added vertex would take about 100,000 x 100,000 / 2 distance
        // computations, far more than two seconds allow.
        const auto started = std::chrono::steady_clock::now();
        recognise_arcs(outline, logged.sink());
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_LT(elapsed, std::chrono::seconds(2)) << c.radius;
        EXPECT_EQ(marked_indices(arcs_of(outline)), std::string(count, '*')) << c.radius;
        EXPECT_EQ(logged.lines(),
                  std::vector<std::string>{"   ✓ 折线外轮廓圆弧 100000 个顶点按真弧做开料内缩"});
    }
}

// Arc recognition read literally, rescanning the whole run for every test of
// every extension; the fast search must mark exactly the same vertices.
// NOLINTNEXTLINE(readability-function-size): one literal reading, not to be cut up
Arcs recognise_arcs_by_rescanning(const Contour& p, Arcs arcs) {
    const std::size_t n = p.size();
    arcs.resize(n);
    if (n < 8) return arcs;
    std::size_t s = 0;
    while (s < n) {
        // A run needs at least eight vertices, s to s + 7, so a start too close to the end is
        // passed over, as is one already marked.
        if (arcs[s] || s + 7 >= n) {
            ++s;
            continue;
        }
        std::optional<Circle> candidate;
        std::size_t candidate_last = 0;
        // The run grows by one vertex at a time and stops at the first failed test. The circle of
        // the last accepted length is kept, so a failure ends the run without discarding it.
        for (std::size_t e = s + 7; e < n; ++e) {
            // The mark is tested at the growing end, which begins at s + 7, so marked vertices
            // between the start and there do not stop the run.
            if (arcs[e]) break;
            ValueRange steps;
            for (std::size_t i = s; i < e; ++i) steps.add(distance(p[i], p[i + 1]));
            // The longest step may be at most eight times the shortest, which separates an arc
            // from the long straight sides next to it. The condition is negated as a whole, so a
            // NaN in these bounds also ends the run.
            if (!(steps.low > 0.000001 && steps.high <= 8 * steps.low)) break;
            const Point a = p[s];
            const Point b = p[e];
            const double vx = b.x - a.x;
            const double vy = b.y - a.y;
            // The chord is a divisor below, so a run whose ends nearly coincide stops here.
            if (vx * vx + vy * vy < 1e-12) break;
            ValueRange deviation;
            const double chord = std::sqrt(vx * vx + vy * vy);
            for (std::size_t i = s; i <= e; ++i) {
                deviation.add(std::fabs(vx * (p[i].y - a.y) - vy * (p[i].x - a.x)) / chord);
            }
            // A run that strays less than 0.3 from its chord counts as straight; for eight
            // collinear points the deviation is 0.
            if (deviation.high < 0.3) break;
            // The circle is laid through the two ends and a middle vertex, whose index is rounded
            // up: s = 2 and e = 9 give 6.
            const Point c = p[s + (e - s + 1) / 2];
            const double ux = c.x - a.x;
            const double uy = c.y - a.y;
            const double d = 2 * (ux * vy - uy * vx);
            // d is zero when the three points lie on one line, and it is the divisor of the centre
            // formula below.
            if (std::fabs(d) < 1e-8) break;
            const double uu = ux * ux + uy * uy;
            const double vv = vx * vx + vy * vy;
            const Point o{a.x + (vy * uu - uy * vv) / d, a.y + (ux * vv - vx * uu) / d};
            const double r = distance(a, o);
            if (!std::isfinite(r) || r < 2 || r > 8000) break;
            ValueRange from_centre;
            for (std::size_t i = s; i <= e; ++i) from_centre.add(distance(p[i], o));
            // All vertices of the run must lie in a ring around the centre no wider than 0.5.
            if (from_centre.span() > 0.5) break;
            candidate = Circle{{round3(o.x), round3(o.y)}, round3(r)};
            candidate_last = e;
        }
        if (!candidate) {
            ++s;
            continue;
        }
        // The whole run gets the circle of its greatest accepted length, and vertices marked
        // before keep their own. The search goes on behind the run, so two runs share no vertex.
        for (std::size_t i = s; i <= candidate_last; ++i) {
            if (!arcs[i]) arcs[i] = *candidate;
        }
        s = candidate_last + 1;
    }
    // The scan does not cross from the last vertex to the first, so this walk extends a mark over
    // the seam. It stops at a marked vertex, at one more than 0.5 off the circle, or after a full
    // turn. Adding n before subtracting 1 keeps the unsigned index from wrapping below zero.
    const auto walk = [&](std::size_t start, bool forward) {
        const Circle circle = *arcs[start];
        std::size_t i = start;
        while (true) {
            i = forward ? (i + 1) % n : (i + n - 1) % n;
            if (i == start || arcs[i] ||
                std::fabs(distance(p[i], circle.centre) - circle.radius) > 0.5) {
                break;
            }
            arcs[i] = circle;
        }
    };
    if (arcs[n - 1]) walk(n - 1, true);
    // This walk sees the marks made by the one before: if that reached vertex 0, the last vertex
    // is marked and the backward walk ends at once.
    if (arcs[0]) walk(0, false);
    return arcs;
}

// NOLINTNEXTLINE(readability-function-size): the shapes are drawn and checked in one loop
TEST(RecogniseArcs, SameMarksAsRescanningEveryRun) {
    // The seed is fixed, so the round and vertex printed on failure lead back to the same shape.
    std::mt19937_64 random(20240611);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
        // Pieces of circles of assorted radii and steps, straight stretches
        // and noise, some vertices already marked.
        Contour points;
        Arcs arcs;
        Point at{uniform(-500, 500), uniform(-500, 500)};
        const int pieces = 1 + static_cast<int>(random() % 6);
        for (int piece = 0; piece < pieces; ++piece) {
            const int count = 3 + static_cast<int>(random() % 120);
            // One piece in three is noisy. Noise up to 0.4 can spread the distances from the
            // centre by 0.8, so both sides of the 0.5 limit are met.
            const double noise = (random() % 3 == 0) ? uniform(0, 0.4) : 0;
            if (random() % 3 == 0) {
                const double heading = uniform(0, 2 * kPi);
                const double step = uniform(0.5, 30);
                for (int i = 0; i < count; ++i) {
                    at = {at.x + step * std::cos(heading), at.y + step * std::sin(heading)};
                    points.push_back({round3(at.x + uniform(-noise, noise)), round3(at.y)});
                }
            } else {
                // Drawing the logarithm evenly gives small and large radii the same weight, and
                // the range 1 to 9000 goes past the accepted 2 to 8000 at both ends.
                const double radius = std::exp(uniform(std::log(1.0), std::log(9000.0)));
                const double step = uniform(0.01, 0.6) * (random() % 2 ? 1 : -1);
                const double start = uniform(0, 2 * kPi);
                // The centre is placed so that the circle passes through the current point at the
                // start angle; the piece thus joins the previous one, and its loop starts at 1 to
                // avoid repeating that point.
                const Point centre{at.x - radius * std::cos(start),
                                   at.y - radius * std::sin(start)};
                for (int i = 1; i <= count; ++i) {
                    at = test::on_circle(centre, radius + uniform(-noise, noise), start + step * i);
                    points.push_back({round3(at.x), round3(at.y)});
                }
            }
        }
        arcs.resize(points.size());
        for (std::optional<Circle>& arc : arcs) {
            // About one vertex in forty is marked beforehand with a circle unrelated to the shape,
            // to test how runs pass over marks and end at them.
            if (random() % 40 == 0) arc = Circle{{1, 2}, 3};
        }
        // Rounds 0, 50, 100 and so on replace the pieces with a single winding run. The marks are
        // cleared as well, because their number has to match the new points.
        if (round % 50 == 0) {
            // One long winding run of a few thousand vertices.
            points.clear();
            const double radius = uniform(20, 3000);
            const double step = uniform(0.05, 0.5);
            for (int i = 0; i < 3000; ++i) {
                const Point p = test::on_circle({0, 0}, radius + uniform(-0.2, 0.2), step * i);
                points.push_back({round3(p.x), round3(p.y)});
            }
            arcs.assign(points.size(), std::nullopt);
        }
        const Arcs expected = recognise_arcs_by_rescanning(points, arcs);
        arcs = recognised(points, arcs, {});
        ASSERT_EQ(arcs.size(), expected.size());
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            // This check aborts the test on a mismatch, because the comparison below reads both
            // circles and would otherwise access an empty one.
            ASSERT_EQ(arcs[i].has_value(), expected[i].has_value()) << round << " " << i;
            if (!arcs[i]) continue;
            // Exact equality is intended: the reference rounds centre and radius to three
            // decimals, and the fast search has to arrive at the same numbers.
            EXPECT_EQ(arcs[i]->centre.x, expected[i]->centre.x) << round << " " << i;
            EXPECT_EQ(arcs[i]->centre.y, expected[i]->centre.y) << round << " " << i;
            EXPECT_EQ(arcs[i]->radius, expected[i]->radius) << round << " " << i;
        }
    }
}

// Values above 0.000001 are kept in the order left, right, front, back, which leaves out NaN, zero
// and negative ones. If the others lie within 0.011 of the first kept value, that value is the
// result, otherwise the mean: 1 and 1.005 give 1, while 1 and 1.02 give 1.01. With nothing kept
// the inset is 0.
TEST(ArcInset, KeptValuesInTheOrderLeftRightFrontBack) {
    const struct {
        double front, back, left, right;
        double inset;
    } cases[] = {
        {1, 1, 0, 0, 1},         {2, 1, 0, 0, 1.5},  // 2 and 1 differ by more than 0.011: the mean
        {0, 0, 1, 1.005, 1},                         // within 0.011 of the first kept value
        {0, 0, 1.005, 1, 1.005},                     // the first kept value is the left one
        {0, 0, 1, 1.02, 1.01},   {0, 0, 0, 0, 0},   {0.000001, 0, 0, 0, 0},  // not above 0.000001
        {kNaN, -1, 0, 2, 2},     {3, 1, 2, 0, 2},                            // mean of 2, 3 and 1
    };
    for (const auto& c : cases) {
        // The comparison tolerates a few units in the last place, since a mean such as 1.01 need
        // not come out exactly.
        EXPECT_DOUBLE_EQ(arc_inset(banding_of(c.front, c.back, c.left, c.right)), c.inset)
            << c.front << " " << c.back << " " << c.left << " " << c.right;
    }
}

// An unmarked vertex less than 0.01 from a side moves inward by that side's banding, so (0,400)
// becomes (0 + 3, 400 - 2). A marked vertex is set to radius minus inset on the line to its
// centre: (200,-100) is 100 away from the centre of a circle of radius 50 and lands at 48, hence
// (148,-100). With bandings 5, 2, 2, 2 the inset is the mean 2.75.
TEST(CuttingOutline, ArcVerticesMoveToTheCentreOthersOffTheirSide) {
    const std::optional<Circle> none;
    const std::optional<Circle> arc = Circle{{100, -100}, 50};
    const struct {
        const char* reason;
        Point point;
        std::optional<Circle> mark;
        Banding banding;
        std::string expected;
    } cases[] = {
        {"on the left side", {0, -200}, none, banding_of(1, 2, 3, 4), "(3,-200)"},
        {"on the right side", {600.005, -200}, none, banding_of(1, 2, 3, 4), "(596.005,-200)"},
        {"front side in plate coordinates",
         {50, 0.009},
         none,
         banding_of(1, 2, 3, 4),
         "(50,1.009)"},
        {"back side at y = depth", {50, 400}, none, banding_of(1, 2, 3, 4), "(50,398)"},
        {"corner moves in both axes", {0, 400}, none, banding_of(1, 2, 3, 4), "(3,398)"},
        {"inside vertex stays (after rounding)",
         {50.0004, -200},
         none,
         banding_of(1, 2, 3, 4),
         "(50,-200)"},
        {"0.01 from a side is off it", {0.01, -200}, none, banding_of(1, 2, 3, 4), "(0.01,-200)"},
        {"arc vertex moves towards its centre",
         {150, -100},
         arc,
         banding_of(1, 1, 1, 1),
         "(149,-100)"},
        {"arc vertex off its circle moves to radius R - inset",
         {200, -100},
         arc,
         banding_of(2, 2, 2, 2),
         "(148,-100)"},
        {"arc vertex on a side moves by the arc inset",
         {0, -100},
         Circle{{50, -100}, 50},
         banding_of(2, 2, 5, 2),
         "(2.75,-100)"},
        {"no banding: arc vertex stays", {150, -100}, arc, banding_of(0, 0, 0, 0), "(150,-100)"},
        {"radius not above the inset: stays",
         {150, -100},
         Circle{{100, -100}, 2.0000005},
         banding_of(2, 2, 2, 2),
         "(150,-100)"},
        {"vertex on the centre stays", {100, -100}, arc, banding_of(1, 1, 1, 1), "(100,-100)"},
    };
    for (const auto& c : cases) {
        // Each outline consists of one vertex, so a case depends on that vertex, its circle, the
        // banding and the plate size alone.
        const Contour cut = cutting_outline(outline_from({c.point}, {c.mark}), c.banding, 600, 400);
        EXPECT_EQ(points_text(cut), c.expected) << c.reason;
    }
    EXPECT_EQ(points_text(cutting_outline(outline_from({{0, 0}, {0, 5}}), banding_of(0, 0, 1, 0),
                                          600, 400)),
              "(1,0) (1,5)");
}

// Most values computed here have no meaningful result, so the test asks that the calls return and
// that the cut contour keeps one point for each vertex.
TEST(PlateOutlineGeometry, NonFiniteCoordinatesDoNotFail) {
    std::string children = "<points>";
    // The raw strings need the delimiter x because the coordinates contain a bracket followed by a
    // quote, which would end a plain raw string early.
    children +=
        R"x(<point startpoint="(nan,0,0)" endpoint="(inf,-inf,0)" radius="inf" arcdirection="2" center="(nan,nan,0)" fb="q"/>)x";
    children +=
        R"x(<point startpoint="(0,0,0)" endpoint="(1e308,-1e308,0)" radius="nan" arcdirection="1" center="(-1e308,1e308,0)"/>)x";
    children +=
        R"x(<point startpoint="(0,0,0)" endpoint="(5,5,0)" radius="1e308" arcdirection="2" center="(inf,0,0)"/>)x";
    for (int i = 0; i < 10; ++i)
        children += R"x(<point startpoint="(0,0,0)" endpoint="(-nan,3,0)"/>)x";
    children += "</points>";
    Logged logged;
    Outline outline = outline_of(children, banding_of(kNaN, kInf, 1, -kInf), &logged);
    recognise_arcs(outline, logged.sink());
    reorient_outline(outline);
    const Contour cut = cutting_outline(outline, banding_of(1, 1, kInf, 1), kNaN, kInf);
    EXPECT_EQ(cut.size(), outline.size());
    (void)arc_inset(banding_of(kInf, kInf, kNaN, -kInf));

    const ParsedXml xml("<plate/>");
    (void)read_plate_outline(xml.first("plate"), kNaN, kInf, banding_of(0, 0, 0, 0));

    Contour odd;
    // Every third x is NaN and every fifth y is infinite, so indices such as 0, 15 and 30 have
    // both, while others are ordinary points between them.
    for (int i = 0; i < 40; ++i) {
        odd.push_back(
            {i % 3 == 0 ? kNaN : 10.0 * std::cos(i), i % 5 == 0 ? kInf : 10.0 * std::sin(i)});
    }
    Arcs arcs(odd.size(), Circle{{kNaN, kInf}, kNaN});
    // Clearing the even entries leaves unmarked vertices for the search between marked ones. Index
    // 39 stays marked, so extending over the seam starts from a circle whose radius is NaN.
    for (std::size_t i = 0; i < arcs.size(); i += 2) arcs[i] = std::nullopt;
    Outline odd_outline = outline_from(odd, arcs);
    recognise_arcs(odd_outline, logged.sink());
    (void)cutting_outline(odd_outline, banding_of(1, 1, 1, 1), 600, 400);
}

}  // namespace
}  // namespace dravel
