#include "mirelda_to_sontrak/plate_outline.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mirelda_to_sontrak/contour.h"
#include "util/outline_rules.h"
#include "util/output_text.h"
#include "util/value_range.h"
#include "util/values.h"

namespace dravel {

namespace {

constexpr std::int32_t outline_segment_limit = 32;
constexpr double side_distance = 0.01;
constexpr std::size_t arc_run_min_vertices = 8;

constexpr std::string_view clockwise_warning =
    "   ⚠ Sontrak坐标下轮廓为顺时针（Y 翻转导致），自动反转为逆时针";

// A vertex on a curved edge of the input belongs to that edge's circle.
ArcMark segment_arc_mark(const PointSegment& segment) {
    if (segment.radius > 0 && segment.direction != 3) {
        return {true, segment.centre.x, segment.centre.y, segment.radius};
    }
    return {};
}

std::string_view line_type_for(std::string_view edge_text) {
    return edge_text == "0" ? "1" : "0";
}

void orient_counter_clockwise(PlateOutline& outline, const LogSink& log) {
    if (outline.points.size() < 3 || !(signed_area(outline.points) < 0)) {
        return;
    }
    if (log) {
        log(clockwise_warning);
    }
    reverse_outline(outline.points, outline.vertices, outline.arcs);
}

// Without a contour in the input the plate is its bounding rectangle, each
// corner carrying the banding of the side it lies on.
PlateOutline default_rectangle(double width, double depth, const Banding& banding) {
    const double w = round3(width);
    const double d = round3(depth);
    PlateOutline outline;
    outline.points = {{0, d}, {0, -0.0}, {w, -0.0}, {w, d}};
    outline.arcs.resize(outline.points.size());
    for (const Point& point : outline.points) {
        std::string edge_text = "1";
        if (std::fabs(point.x) < side_distance) {
            edge_text = banding.left.text;
        } else if (std::fabs(point.x - w) < side_distance) {
            edge_text = banding.right.text;
        } else if (std::fabs(point.y) < side_distance) {
            edge_text = banding.front.text;
        } else if (std::fabs(point.y - d) < side_distance) {
            edge_text = banding.back.text;
        }
        outline.vertices.push_back({std::move(edge_text), point.x, point.y, "0"});
    }
    return outline;
}

// Keeps the smallest and largest distance of the run vertices from a moving
// centre without rescanning the run each time the centre moves a little:
// moving the centre by δ changes every distance by at most δ, so the exact
// distances from an earlier centre bound the spread from the new one. Only
// when those bounds cannot decide is the run measured again. Long runs on a
// true circle (a polyline circle of 100,000 vertices) thereby stay linear.
class SpreadCheck {
public:
    // Whether the distances of vertices first..last from `centre` spread by
    // no more than `limit`.
    bool within(const Contour& points, std::size_t first, std::size_t last, Point centre,
                double limit) {
        if (has_reference_) {
            for (; measured_last_ < last; ++measured_last_) {
                at_reference_.add(distance(points[measured_last_ + 1], reference_));
            }
            const double shift = distance(centre, reference_);
            const double upper = (at_reference_.high + shift) - (at_reference_.low - shift);
            const double lower = (at_reference_.high - shift) - (at_reference_.low + shift);
            // Far wider than the rounding of a handful of operations.
            const double margin = 1e-9 * (std::fabs(at_reference_.high) + shift + 1);
            if (upper <= limit - margin) {
                return true;
            }
            if (lower > limit + margin) {
                return false;
            }
        }
        ValueRange distances;
        for (std::size_t i = first; i <= last; ++i) {
            distances.add(distance(points[i], centre));
        }
        has_reference_ = true;
        reference_ = centre;
        at_reference_ = distances;
        measured_last_ = last;
        return !(distances.span() > limit);
    }

private:
    bool has_reference_ = false;
    Point reference_;
    ValueRange at_reference_;
    std::size_t measured_last_ = 0;
};

// Whether some vertex of first..last lies at least `limit` away from the
// straight line through the two end vertices. The middle of an arc bends
// furthest, so the search starts there.
bool bends_away_from_chord(const Contour& points, std::size_t first, std::size_t last,
                           double limit) {
    const Point a = points[first];
    const Point b = points[last];
    const double chord_x = b.x - a.x;
    const double chord_y = b.y - a.y;
    const double chord = std::sqrt(chord_x * chord_x + chord_y * chord_y);
    const auto bends = [&](std::size_t i) {
        const Point p = points[i];
        const double cross = chord_x * (p.y - a.y) - chord_y * (p.x - a.x);
        return std::fabs(cross) / chord >= limit;
    };
    const std::size_t middle = first + (last - first) / 2;
    for (std::size_t i = middle; i <= last; ++i) {
        if (bends(i)) {
            return true;
        }
    }
    for (std::size_t i = first; i < middle; ++i) {
        if (bends(i)) {
            return true;
        }
    }
    return false;
}

struct ArcRun {
    ArcMark circle;
    std::size_t last = 0;
};

// The longest run from `first` on (at least 8 vertices) whose vertices lie on
// one circle, grown one vertex at a time until a test fails.
std::optional<ArcRun> arc_run_from(const Contour& points, const std::vector<ArcMark>& arcs,
                                   std::size_t first) {
    const std::size_t count = points.size();
    std::optional<ArcRun> run;
    ValueRange steps;
    for (std::size_t i = first; i + 1 < first + arc_run_min_vertices; ++i) {
        steps.add(distance(points[i], points[i + 1]));
    }
    SpreadCheck spread;
    std::size_t last = first + arc_run_min_vertices - 1;
    while (true) {
        if (arcs[last].is_arc) {
            break;
        }
        // Evenly spaced vertices only: a long straight side next to short
        // facets is an edge of the plate, not part of the curve.
        if (!(steps.low > 0.000001 && steps.high <= 8 * steps.low)) {
            break;
        }
        const Point a = points[first];
        const Point b = points[last];
        const double chord_x = b.x - a.x;
        const double chord_y = b.y - a.y;
        if (chord_x * chord_x + chord_y * chord_y < 1e-12) {
            break;
        }
        if (!bends_away_from_chord(points, first, last, 0.3)) {
            break;
        }
        const Point c = points[first + (last - first + 1) / 2];
        const double ac_x = c.x - a.x;
        const double ac_y = c.y - a.y;
        const double twice_cross = 2 * (ac_x * chord_y - ac_y * chord_x);
        if (std::fabs(twice_cross) < 1e-8) {
            break;
        }
        const double ac_squared = ac_x * ac_x + ac_y * ac_y;
        const double chord_squared = chord_x * chord_x + chord_y * chord_y;
        const Point centre{a.x + (chord_y * ac_squared - ac_y * chord_squared) / twice_cross,
                           a.y + (ac_x * chord_squared - chord_x * ac_squared) / twice_cross};
        const double radius = distance(a, centre);
        if (!std::isfinite(radius) || radius < 2 || radius > 8000) {
            break;
        }
        if (!spread.within(points, first, last, centre, 0.5)) {
            break;
        }
        run = ArcRun{{true, round3(centre.x), round3(centre.y), round3(radius)}, last};
        ++last;
        if (last >= count) {
            break;
        }
        steps.add(distance(points[last - 1], points[last]));
    }
    return run;
}

// Carries the circle of vertex `start` on to its unmarked neighbours (one
// way round) while they stay within 0.5 of that circle; returns how many.
std::size_t extend_arc(const Contour& points, std::vector<ArcMark>& arcs, std::size_t start,
                       bool forward) {
    const std::size_t count = points.size();
    const ArcMark circle = arcs[start];
    const Point centre{circle.centre_x, circle.centre_y};
    const auto next = [&](std::size_t i) { return forward ? (i + 1) % count : (i + count - 1) % count; };
    std::size_t marked = 0;
    for (std::size_t i = next(start); i != start && !arcs[i].is_arc; i = next(i)) {
        if (std::fabs(distance(points[i], centre) - circle.radius) > 0.5) {
            break;
        }
        arcs[i] = circle;
        ++marked;
    }
    return marked;
}

}  // namespace

PlateOutline read_plate_outline(xml::Node plate, double width, double depth,
                                const Banding& banding, const LogSink& log) {
    const xml::Node points = plate.child("points");
    if (!points || points.children("point").empty()) {
        return default_rectangle(width, depth, banding);
    }

    // Raw vertices in Mirelda coordinates. The edge texts describe the edge
    // leaving each vertex, so the start vertex gets none of its own.
    PointList raw;
    std::vector<ArcMark> raw_arcs;
    std::vector<std::string_view> edge_texts;
    for (const xml::Node element : points.children("point")) {
        const PointSegment segment = read_point_segment(element);
        const ArcMark mark = segment_arc_mark(segment);
        if (raw.empty()) {
            raw.push_back(segment.start);
            raw_arcs.push_back(mark);
        }
        for (const Point& point : sample_arc(segment.start, segment.end, segment.radius,
                                             segment.centre, segment.direction,
                                             outline_segment_limit)) {
            raw.push_back(point);
            edge_texts.push_back(segment.edge_text);
            raw_arcs.push_back(mark);
        }
    }
    if (raw.size() >= 2 && same_place(raw.back(), raw.front())) {
        raw.pop_back();
        raw_arcs.pop_back();
    }
    while (edge_texts.size() < raw.size()) {
        edge_texts.push_back(edge_texts.empty() ? std::string_view("1") : edge_texts.back());
    }
    edge_texts.resize(raw.size());
    raw_arcs.resize(raw.size());

    PlateOutline outline;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Point point{round3(raw[i].x), round3(-raw[i].y)};
        if (!outline.points.empty() && same_place(point, outline.points.back())) {
            continue;
        }
        ArcMark mark = raw_arcs[i];
        if (mark.is_arc) {
            mark.centre_x = round3(mark.centre_x);
            mark.centre_y = round3(-mark.centre_y);
        }
        outline.points.push_back(point);
        outline.arcs.push_back(mark);
        outline.vertices.push_back({std::string(edge_texts[i]), point.x, point.y,
                                    std::string(line_type_for(edge_texts[i]))});
    }
    orient_counter_clockwise(outline, log);
    return outline;
}

void reorient_outline(PlateOutline& outline) { orient_counter_clockwise(outline, LogSink{}); }

void recognise_arcs(const Contour& points, std::vector<ArcMark>& arcs, const LogSink& log) {
    const std::size_t count = points.size();
    arcs.resize(count);
    if (count < arc_run_min_vertices) {
        return;
    }
    std::size_t marked = 0;
    std::size_t first = 0;
    while (first < count) {
        if (arcs[first].is_arc || first + arc_run_min_vertices - 1 >= count) {
            ++first;
            continue;
        }
        const std::optional<ArcRun> run = arc_run_from(points, arcs, first);
        if (!run) {
            ++first;
            continue;
        }
        for (std::size_t i = first; i <= run->last; ++i) {
            if (!arcs[i].is_arc) {
                arcs[i] = run->circle;
                ++marked;
            }
        }
        first = run->last + 1;
    }

    // A run that was cut by the start of the vertex list continues on the
    // other side.
    if (arcs[count - 1].is_arc) {
        marked += extend_arc(points, arcs, count - 1, true);
    }
    if (arcs[0].is_arc) {
        marked += extend_arc(points, arcs, 0, false);
    }

    if (marked > 0 && log) {
        log("   ✓ 折线外轮廓圆弧 " + integer_text(marked) +
            " 个顶点按真弧做开料内缩");
    }
}

double arc_inset(const Banding& banding) {
    double kept[4];
    std::size_t kept_count = 0;
    for (const double value : {banding.left.value, banding.right.value, banding.front.value,
                               banding.back.value}) {
        if (value > 0.000001) {
            kept[kept_count++] = value;
        }
    }
    if (kept_count == 0) {
        return 0;
    }
    bool all_alike = true;
    double sum = 0;
    for (std::size_t i = 0; i < kept_count; ++i) {
        all_alike = all_alike && std::fabs(kept[i] - kept[0]) < 0.011;
        sum += kept[i];
    }
    return all_alike ? kept[0] : sum / static_cast<double>(kept_count);
}

Contour cutting_outline(const Contour& points, const std::vector<ArcMark>& arcs,
                        const Banding& banding, double width, double depth) {
    const double inset = arc_inset(banding);
    const double w = round3(width);
    const double d = round3(depth);
    Contour cut;
    cut.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Point moved = points[i];
        if (i < arcs.size() && arcs[i].is_arc) {
            // Arc vertices move towards their centre so the banding keeps its
            // thickness along the curve.
            const ArcMark& arc = arcs[i];
            const Point centre{arc.centre_x, arc.centre_y};
            if (!(inset <= 1e-9 || arc.radius <= inset + 0.000001)) {
                const double from_centre = distance(moved, centre);
                if (!(from_centre < 0.000001)) {
                    const double kept_radius = arc.radius - inset;
                    moved = {centre.x + ((moved.x - centre.x) * kept_radius) / from_centre,
                             centre.y + ((moved.y - centre.y) * kept_radius) / from_centre};
                }
            }
        } else {
            if (std::fabs(moved.x) < side_distance) {
                moved.x = moved.x + banding.left.value;
            } else if (std::fabs(moved.x - w) < side_distance) {
                moved.x = moved.x - banding.right.value;
            }
            if (std::fabs(moved.y) < side_distance) {
                moved.y = moved.y + banding.front.value;
            } else if (std::fabs(moved.y - d) < side_distance) {
                moved.y = moved.y - banding.back.value;
            }
        }
        cut.push_back({round3(moved.x), round3(moved.y)});
    }
    return cut;
}

}  // namespace dravel
