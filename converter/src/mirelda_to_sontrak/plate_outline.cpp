#include "mirelda_to_sontrak/plate_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/output_text.h"
#include "geometry/contour.h"
#include "mirelda_to_sontrak/outline_rules.h"
#include "mirelda_to_sontrak/point_segments.h"
#include "util/value_range.h"
#include "util/values.h"

namespace dravel {

namespace {

constexpr std::int32_t outline_segment_limit = 32;
constexpr double side_distance = 0.01;
constexpr std::size_t arc_run_min_vertices = 8;

// A vertex on a curved edge of the input belongs to that edge's circle.
std::optional<Circle> segment_arc(const PointSegment& segment) {
    if (segment.radius > 0 && segment.direction != 3) return Circle{segment.centre, segment.radius};
    return std::nullopt;
}

std::string_view line_type_for(std::string_view edge_text) { return edge_text == "0" ? "1" : "0"; }

// Gives whether the outline ran clockwise.
bool orient_counter_clockwise(Outline& outline) {
    if (outline.size() < 3 || !(twice_signed_area(outline_points(outline)) < 0)) {
        return false;
    }
    reverse_outline(outline);
    return true;
}

// Without a contour in the input the plate is its bounding rectangle, each
// corner carrying the banding of the side it lies on.
Outline default_rectangle(double width, double depth, const Banding& banding) {
    const double w = round3(width);
    const double d = round3(depth);
    Outline outline;
    for (const Point point : {Point{0, d}, Point{0, -0.0}, Point{w, -0.0}, Point{w, d}}) {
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
        outline.push_back({point, std::move(edge_text), "0", std::nullopt});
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
    bool within(const Outline& points, std::size_t first, std::size_t last, Point centre,
                double limit) {
        if (has_reference_) {
            for (; measured_last_ < last; ++measured_last_) {
                at_reference_.add(distance(points[measured_last_ + 1].point, reference_));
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
            distances.add(distance(points[i].point, centre));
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
bool bends_away_from_chord(const Outline& points, std::size_t first, std::size_t last,
                           double limit) {
    const Point a = points[first].point;
    const Point b = points[last].point;
    const double chord_x = b.x - a.x;
    const double chord_y = b.y - a.y;
    const double chord = std::sqrt(chord_x * chord_x + chord_y * chord_y);
    const auto bends = [&](std::size_t i) {
        const Point p = points[i].point;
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
    Circle circle;
    std::size_t last = 0;
};

// The longest run from `first` on (at least 8 vertices) whose vertices lie on
// one circle, grown one vertex at a time until a test fails.
std::optional<ArcRun> arc_run_from(const Outline& points, std::size_t first) {
    const std::size_t count = points.size();
    std::optional<ArcRun> run;
    ValueRange steps;
    for (std::size_t i = first; i + 1 < first + arc_run_min_vertices; ++i) {
        steps.add(distance(points[i].point, points[i + 1].point));
    }
    SpreadCheck spread;
    std::size_t last = first + arc_run_min_vertices - 1;
    while (true) {
        if (points[last].arc) {
            break;
        }
        // Evenly spaced vertices only: a long straight side next to short
        // facets is an edge of the plate, not part of the curve.
        if (!(steps.low > 0.000001 && steps.high <= 8 * steps.low)) {
            break;
        }
        const Point a = points[first].point;
        const Point b = points[last].point;
        const double chord_x = b.x - a.x;
        const double chord_y = b.y - a.y;
        if (chord_x * chord_x + chord_y * chord_y < 1e-12) {
            break;
        }
        if (!bends_away_from_chord(points, first, last, 0.3)) {
            break;
        }
        const Point c = points[first + (last - first + 1) / 2].point;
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
        run = ArcRun{{{round3(centre.x), round3(centre.y)}, round3(radius)}, last};
        ++last;
        if (last >= count) {
            break;
        }
        steps.add(distance(points[last - 1].point, points[last].point));
    }
    return run;
}

// Carries the circle of vertex `start` on to its unmarked neighbours (one
// way round) while they stay within 0.5 of that circle; returns how many.
std::size_t extend_arc(Outline& points, std::size_t start, bool forward) {
    const std::size_t count = points.size();
    const Circle circle = *points[start].arc;
    const Point centre = circle.centre;
    const auto next = [&](std::size_t i) {
        return forward ? (i + 1) % count : (i + count - 1) % count;
    };
    std::size_t marked = 0;
    for (std::size_t i = next(start); i != start && !points[i].arc; i = next(i)) {
        if (std::fabs(distance(points[i].point, centre) - circle.radius) > 0.5) {
            break;
        }
        points[i].arc = circle;
        ++marked;
    }
    return marked;
}

// Arc vertices move towards their centre so the banding keeps its thickness
// along the curve.
Point moved_on_arc(Point point, const Circle& arc, double inset) {
    if (inset <= 1e-9 || arc.radius <= inset + 0.000001) return point;
    const double from_centre = distance(point, arc.centre);
    if (from_centre < 0.000001) return point;
    const double kept_radius = arc.radius - inset;
    return {arc.centre.x + ((point.x - arc.centre.x) * kept_radius) / from_centre,
            arc.centre.y + ((point.y - arc.centre.y) * kept_radius) / from_centre};
}

// Other vertices on a side of the plate move inwards by that side's banding.
Point moved_off_sides(Point point, const Banding& banding, double w, double d) {
    if (std::fabs(point.x) < side_distance) {
        point.x = point.x + banding.left.value;
    } else if (std::fabs(point.x - w) < side_distance) {
        point.x = point.x - banding.right.value;
    }
    if (std::fabs(point.y) < side_distance) {
        point.y = point.y + banding.front.value;
    } else if (std::fabs(point.y - d) < side_distance) {
        point.y = point.y - banding.back.value;
    }
    return point;
}

// A vertex as read, in Mirelda coordinates, with the text of the edge that
// leaves it (a view into the document or a literal).
struct RawVertex {
    Point point;
    std::string_view edge_text = "1";
    std::optional<Circle> arc;
};

}  // namespace

Contour outline_points(const Outline& outline) {
    Contour points;
    points.reserve(outline.size());
    for (const OutlineVertex& vertex : outline) points.push_back(vertex.point);
    return points;
}

ReadOutline read_plate_outline(xml::Node plate, double width, double depth,
                               const Banding& banding) {
    const xml::Node points = plate.child("points");
    if (!points || points.children("point").empty()) {
        return {default_rectangle(width, depth, banding), OutlineFacts{true, false}};
    }

    // Raw vertices in Mirelda coordinates. The edge texts describe the edge
    // leaving each vertex, so the start vertex gets none of its own: the
    // text of a sampled point goes to the vertex before it.
    std::vector<RawVertex> raw;
    PointList sampled;
    for (const xml::Node element : points.children("point")) {
        const PointSegment segment = read_point_segment(element, raw.empty());
        const std::optional<Circle> arc = segment_arc(segment);
        if (raw.empty()) raw.push_back({segment.start, "1", arc});
        sampled.clear();
        append_arc_points(sampled, segment.start, segment.end, segment.radius, segment.centre,
                          segment.direction, outline_segment_limit);
        for (const Point& point : sampled) {
            raw.back().edge_text = segment.edge_text;
            raw.push_back({point, "1", arc});
        }
    }
    // A repeated start point closes the outline and takes its text along to
    // the vertex before it; otherwise the closing edge repeats the text of
    // the edge before it.
    if (raw.size() >= 2 && same_place(raw.back().point, raw.front().point)) {
        raw.pop_back();
    } else if (raw.size() >= 2) {
        raw.back().edge_text = raw[raw.size() - 2].edge_text;
    }

    Outline outline;
    outline.reserve(raw.size());
    for (const RawVertex& vertex : raw) {
        const Point point{round3(vertex.point.x), round3(-vertex.point.y)};
        if (!outline.empty() && same_place(point, outline.back().point)) {
            continue;
        }
        std::optional<Circle> arc = vertex.arc;
        if (arc) arc->centre = {round3(arc->centre.x), round3(-arc->centre.y)};
        outline.push_back({point, std::string(vertex.edge_text),
                           std::string(line_type_for(vertex.edge_text)), arc});
    }
    const bool ran_clockwise = orient_counter_clockwise(outline);
    return {std::move(outline), OutlineFacts{false, ran_clockwise}};
}

void note_outline(const OutlineFacts& facts, PanelNotes notes) {
    if (!notes) return;
    if (facts.from_size) notes->push_back(OutlineFromSizeNote{});
    if (facts.ran_clockwise) notes->push_back(OutlineReversedNote{});
}

void reverse_outline(Outline& outline) {
    std::reverse(outline.begin(), outline.end());
    const std::size_t count = outline.size();
    if (count < 3) return;
    // Each edge keeps its texts while the direction of travel turns round:
    // the edge leaving a vertex now is the one that left its successor, so
    // the texts move back by one vertex.
    std::string first_edge = std::move(outline[0].edge_text);
    std::string first_line = std::move(outline[0].line_type);
    for (std::size_t j = 0; j + 1 < count; ++j) {
        outline[j].edge_text = std::move(outline[j + 1].edge_text);
        outline[j].line_type = std::move(outline[j + 1].line_type);
    }
    outline[count - 1].edge_text = std::move(first_edge);
    outline[count - 1].line_type = std::move(first_line);
}

void reorient_outline(Outline& outline) { orient_counter_clockwise(outline); }

void recognise_arcs(Outline& outline, PanelNotes notes) {
    const std::size_t count = outline.size();
    if (count < arc_run_min_vertices) {
        return;
    }
    std::size_t marked = 0;
    std::size_t first = 0;
    while (first < count) {
        if (outline[first].arc || first + arc_run_min_vertices - 1 >= count) {
            ++first;
            continue;
        }
        const std::optional<ArcRun> run = arc_run_from(outline, first);
        if (!run) {
            ++first;
            continue;
        }
        for (std::size_t i = first; i <= run->last; ++i) {
            if (!outline[i].arc) {
                outline[i].arc = run->circle;
                ++marked;
            }
        }
        first = run->last + 1;
    }

    // A run that was cut by the start of the vertex list continues on the
    // other side.
    if (outline[count - 1].arc) {
        marked += extend_arc(outline, count - 1, true);
    }
    if (outline[0].arc) {
        marked += extend_arc(outline, 0, false);
    }

    if (marked > 0 && notes) notes->push_back(ArcVerticesNote{marked});
}

double arc_inset(const Banding& banding) {
    double kept[4];
    std::size_t kept_count = 0;
    for (const double value :
         {banding.left.value, banding.right.value, banding.front.value, banding.back.value}) {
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

Contour cutting_outline(const Outline& outline, const Banding& banding, double width,
                        double depth) {
    const double inset = arc_inset(banding);
    const double w = round3(width);
    const double d = round3(depth);
    Contour cut;
    cut.reserve(outline.size());
    for (const OutlineVertex& vertex : outline) {
        const Point moved = vertex.arc ? moved_on_arc(vertex.point, *vertex.arc, inset)
                                       : moved_off_sides(vertex.point, banding, w, d);
        cut.push_back({round3(moved.x), round3(moved.y)});
    }
    return cut;
}

}  // namespace dravel
