/*
 * Turns the point segments of an outline into contours in output coordinates, then measures,
 * classifies and joins those contours. Elements are read into segments, and read_contour turns the
 * segments into one polyline, sampling arcs or replacing them with chords. The shape tests work on
 * that polyline; circle fitting also consults the segments it came from. The sign of the area
 * gives the direction of travel, which the hole bridging uses to run holes against their outer
 * contour. Nothing is kept between calls, and reverse_outline is the one operation that changes
 * its argument.
 */
#include "mirelda_to_sontrak/contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "base/text_rules.h"
#include "util/outline_rules.h"
#include "util/value_range.h"
#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {

namespace {

constexpr double near_distance = 0.01;
constexpr std::int32_t contour_segment_limit = 16;
// From this many arc segments on, a contour is written with chords: sampling
// them all would blow the point count up without helping the machine.
constexpr std::size_t chord_arc_count = 12;
// Applies to the polyline's points and, in fit_circle, to the number of segments. A square or
// hexagon thus stays a polygon although its corners lie on a circle.
constexpr std::size_t circle_min_points = 8;

Point point_attribute(xml::Node element, std::string_view name) {
    const Triple triple = parse_point3(element.value(name));
    return {triple.x, triple.y};
}

// Ascending with NaN after every number: a strict weak order even on NaN.
bool number_before(double a, double b) {
    // NaN is before nothing, so two NaNs count as equal. A plain `<` would make NaN equal to every
    // number and break the order std::sort relies on.
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

std::array<double, 4> sorted_rounded(double a, double b, double c, double d) {
    std::array<double, 4> values{round3(a), round3(b), round3(c), round3(d)};
    std::sort(values.begin(), values.end(), number_before);
    return values;
}

struct Box {
    double width = 0;
    double height = 0;
};

Box bounding_box(const Contour& contour) {
    const ContourExtent extent = contour_extent(contour);
    return {extent.x.span(), extent.y.span()};
}

// Round shapes only: a flat or elongated box cannot hold a circle.
bool box_is_round(Box box) {
    if (box.width <= 0.01 || box.height <= 0.01) {
        return false;
    }
    // The shorter side must reach 98% of the longer one, whichever way the box lies: 10 by 9.9
    // passes with 0.99, 10 by 9.7 fails with 0.97.
    return !(std::fmin(box.width, box.height) / std::fmax(box.width, box.height) < 0.98);
}

// The circle as the `point` attributes state it, when every segment is an
// arc of one circle and the polyline agrees with it.
std::optional<Circle> circle_from_attributes(std::span<const PointSegment> segments,
                                             const Contour& contour) {
    Circle candidate;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const double radius = segments[i].radius;
        // A segment without a positive radius is straight, and a single one rules the stated
        // circle out.
        if (radius <= 0) {
            return std::nullopt;
        }
        const Point centre = segments[i].centre;
        const double centre_x = round3(centre.x);
        // The segments hold Mirelda coordinates while the contour is in output coordinates, so y
        // changes sign before the two are compared.
        const double centre_y = round3(-centre.y);
        if (i == 0) {
            candidate = {{centre_x, centre_y}, radius};
            continue;
        }
        // Later arcs are compared with the first one, not with their neighbour, so small
        // deviations cannot add up along the contour. The negated form also refuses NaN.
        if (!(std::fabs(candidate.centre.x - centre_x) <= 0.05 &&
              std::fabs(candidate.centre.y - centre_y) <= 0.05 &&
              std::fabs(candidate.radius - radius) <= 0.05)) {
            return std::nullopt;
        }
    }
    if (contour.size() < circle_min_points || !box_is_round(bounding_box(contour))) {
        return std::nullopt;
    }
    ValueRange distances;
    for (const Point& point : contour) {
        distances.add(distance(point, candidate.centre));
    }
    const double spread = distances.span();
    // Passing either limit is enough. At radius 10 a spread of 0.4 passes the absolute limit
    // although it is 4%; at radius 100 a spread of 1.5 passes as 1.5%.
    if (spread <= 0.5 || spread / candidate.radius <= 0.02) {
        return candidate;
    }
    return std::nullopt;
}

// The circle a polygon approximates, from its vertices alone.
std::optional<Circle> circle_from_geometry(const Contour& contour) {
    // A repeated closing point would count the start twice and pull the centroid towards it.
    const Contour polygon = drop_closing_point(contour);
    if (polygon.size() < circle_min_points) {
        return std::nullopt;
    }
    const double count = static_cast<double>(polygon.size());
    double sum_x = 0;
    double sum_y = 0;
    for (const Point& point : polygon) {
        sum_x += point.x;
        sum_y += point.y;
    }
    // This is the mean of the vertices, not of the area, so it matches the circle's centre when
    // the vertices are spread evenly around it.
    const Point centroid{sum_x / count, sum_y / count};
    double sum_distance = 0;
    ValueRange distances;
    for (const Point& point : polygon) {
        const double d = distance(point, centroid);
        sum_distance += d;
        distances.add(d);
    }
    const double mean = sum_distance / count;
    // For a shape this small, the spread of 0.5 accepted below would be as large as its radius.
    if (mean < 0.5) {
        return std::nullopt;
    }
    if (!box_is_round(bounding_box(polygon))) {
        return std::nullopt;
    }
    if (mostly_rectilinear(polygon)) {
        return std::nullopt;
    }
    const double spread = distances.span();
    if (spread <= 0.5 || spread / mean <= 0.02) {
        return Circle{{round3(centroid.x), round3(centroid.y)}, round3(mean)};
    }
    return std::nullopt;
}

}  // namespace

bool apart_in_some_axis(Point a, Point b) {
    // The axes are tested separately: points 0.009 apart in both x and y are not apart, although
    // their distance is about 0.0127.
    return std::fabs(a.x - b.x) > near_distance || std::fabs(a.y - b.y) > near_distance;
}

bool is_negative(const Contour& contour) { return contour.size() >= 3 && signed_area(contour) < 0; }

PointSegment read_point_segment(xml::Node point) {
    PointSegment segment;
    segment.start = point_attribute(point, "startpoint");
    segment.end = point_attribute(point, "endpoint");
    segment.radius = point.number("radius");
    if (const auto direction = point.attr("arcdirection")) {
        // A missing attribute and one that is not a number both leave direction 3, a straight
        // segment.
        segment.direction = parse_int32(*direction).value_or(3);
    }
    segment.centre = point_attribute(point, "center");
    const std::string_view edge_text = point.value("fb");
    // An absent or empty attribute keeps the default edge text "1".
    if (!edge_text.empty()) {
        segment.edge_text = edge_text;
    }
    return segment;
}

std::vector<PointSegment> read_point_segments(xml::Children points) {
    std::vector<PointSegment> segments;
    for (const xml::Node point : points) segments.push_back(read_point_segment(point));
    return segments;
}

Contour read_contour(std::span<const PointSegment> segments) {
    if (segments.empty()) {
        return {};
    }
    std::size_t arc_count = 0;
    for (const PointSegment& segment : segments) {
        if (segment.radius > 0) {
            ++arc_count;
        }
    }

    PointList raw;
    // Chords join the arcs' end points: 12 arcs give 13 raw points, whereas a contour with 11 arcs
    // is still sampled.
    if (arc_count >= chord_arc_count) {
        raw.reserve(segments.size() + 1);
        raw.push_back(segments.front().start);
        for (const PointSegment& segment : segments) {
            raw.push_back(segment.end);
        }
    } else {
        for (const PointSegment& segment : segments) {
            // The first segment alone contributes its start. Later starts are taken to be the
            // previous segment's end, so a gap between two segments adds no point of its own.
            if (raw.empty()) {
                raw.push_back(segment.start);
            }
            const PointList sampled =
                sample_arc(segment.start, segment.end, segment.radius, segment.centre,
                           segment.direction, contour_segment_limit);
            raw.insert(raw.end(), sampled.begin(), sampled.end());
        }
    }
    return normalize_outline(raw);
}

Contour drop_closing_point(const Contour& contour) {
    // A contour of fewer than two points is returned unchanged, so a single point is not mistaken
    // for its own closing point.
    if (contour.size() < 2 || !same_place(contour.front(), contour.back())) {
        return contour;
    }
    return Contour(contour.begin(), contour.end() - 1);
}

Contour orient_contour(const Contour& contour, bool want_non_negative) {
    Contour polygon = drop_closing_point(contour);
    // The empty result marks a contour that encloses nothing; both bridging functions skip such
    // holes by its size.
    if (polygon.size() < 3) {
        return {};
    }
    // Reverses when the wish and the actual sign disagree. A zero area counts as non-negative, so
    // it is reversed when a negative direction is wanted.
    if (want_non_negative == (signed_area(polygon) < 0)) {
        std::reverse(polygon.begin(), polygon.end());
    }
    return polygon;
}

ContourExtent contour_extent(const Contour& contour) {
    ContourExtent extent;
    for (const Point& point : contour) {
        extent.x.add(point.x);
        extent.y.add(point.y);
    }
    return extent;
}

double signed_area(const Contour& contour) {
    double sum = 0;
    const std::size_t count = contour.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = contour[i];
        // The index wraps round for the closing edge. The square (0,0), (2,0), (2,2), (0,2) adds 0
        // + 4 + 4 + 0 = 8, twice its area. A repeated closing point adds 0, and an empty contour
        // does not reach the modulo.
        const Point& b = contour[(i + 1) % count];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

bool is_axis_rectangle(const Contour& contour) {
    // A closing point makes five points, so it has to be dropped beforehand.
    if (contour.size() != 4) {
        return false;
    }
    const auto xs = sorted_rounded(contour[0].x, contour[1].x, contour[2].x, contour[3].x);
    const auto ys = sorted_rounded(contour[0].y, contour[1].y, contour[2].y, contour[3].y);
    // Sorted, the two lowest and the two highest values must pair up on each axis: x values 0, 5,
    // 5, 0 become 0, 0, 5, 5. The corners may start anywhere and run either way. A NaN fails the
    // comparisons.
    return std::fabs(xs[0] - xs[1]) < 0.02 && std::fabs(xs[2] - xs[3]) < 0.02 &&
           std::fabs(ys[0] - ys[1]) < 0.02 && std::fabs(ys[2] - ys[3]) < 0.02;
}

AxisShare axis_share(const Contour& contour) {
    double perimeter = 0;
    double axis_length = 0;
    const std::size_t count = contour.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % count];
        const double dx = std::fabs(b.x - a.x);
        const double dy = std::fabs(b.y - a.y);
        const double length = std::sqrt(dx * dx + dy * dy);
        // Repeated points form edges without a usable direction, so they count towards neither
        // length.
        if (length < 1e-6) {
            continue;
        }
        perimeter += length;
        // Short steps along one axis and steep edges both read as axis-parallel.
        const bool axis_parallel =
            dx <= 0.75 || dy <= 0.75 || std::fmax(dx, dy) / std::fmax(std::fmin(dx, dy), 1e-9) >= 8;
        // An edge up to 0.75 long passes whatever its slope, since neither dx nor dy can exceed
        // its length. Among longer ones, 16 by 2 passes with a ratio of 8, while 10 by 5 has a
        // ratio of 2 and adds to the perimeter alone.
        if (axis_parallel) {
            axis_length += length;
        }
    }
    // Without any edge the share stays 0 rather than 0 / 0.
    const double share = perimeter == 0 ? 0 : axis_length / perimeter;
    return {share, perimeter};
}

bool mostly_rectilinear(const Contour& contour) {
    const AxisShare result = axis_share(contour);
    // The shares are weighted by length, not by number of edges: 85 axis-parallel units in a
    // perimeter of 100 suffice, however many short slanted edges make up the rest.
    return result.perimeter >= 1 && result.share >= 0.82;
}

std::optional<Circle> fit_circle(std::span<const PointSegment> segments, const Contour& contour) {
    // The stated centre and radius are tried first because they need no estimate. If the segments
    // disagree or include a straight one, the vertices may still show a circle.
    if (segments.size() >= circle_min_points) {
        if (auto circle = circle_from_attributes(segments, contour)) {
            return circle;
        }
    }
    return circle_from_geometry(contour);
}

// With vertices A, B, C and edge texts ab, bc, ca, reversing gives C, B, A still holding ca, bc,
// ab. The shift makes that bc, ab, ca, which matches the edges C to B, B to A and A to C.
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

// Joins the holes into one path by going out to each and back along the same line, so the two
// bridge edges cancel in the area. Outer a b c d with hole p q r gives a b c d p q r r p d,
// followed by a.
Contour bridge_holes(const Contour& outer, std::span<const Contour> holes) {
    if (holes.empty()) {
        return outer;
    }
    const Contour polygon = drop_closing_point(outer);
    if (polygon.empty()) {
        return outer;
    }
    const bool negative = is_negative(polygon);
    const Point first = polygon.front();
    // Each hole's detour ends here again, so all bridges start from the same outer vertex, however
    // many holes there are.
    const Point last = polygon.back();

    Contour path = polygon;
    for (const Contour& hole : holes) {
        // Holes run against the outer contour so the filled area stays right.
        const Contour ring = orient_contour(hole, negative);
        if (ring.size() < 3) {
            continue;
        }
        path.insert(path.end(), ring.begin(), ring.end());
        path.push_back(ring.back());
        path.push_back(ring.front());
        path.push_back(last);
    }
    // Also closes the path when every hole was skipped.
    if (apart_in_some_axis(path.back(), first)) {
        path.push_back(first);
    }
    return path;
}

// Takes the same route as bridge_holes, but closes the outline first and starts the bridges from
// that closing vertex: a b c with hole p q r gives a b c a p q r r p a. Without holes the outline
// is returned as it came, not closed.
Outline bridge_hole_vertices(const Outline& outer, std::span<const Contour> holes) {
    if (holes.empty() || outer.empty()) {
        return outer;
    }
    Outline path = outer;
    if (apart_in_some_axis(path.front().point, path.back().point)) {
        path.push_back(path.front());
    }
    // A copy, because the insertions below may move the path's storage and leave a reference
    // dangling.
    const OutlineVertex closing = path.back();

    Contour outer_points;
    outer_points.reserve(path.size());
    for (const OutlineVertex& vertex : path) {
        outer_points.push_back(vertex.point);
    }
    const bool negative = is_negative(outer_points);

    for (const Contour& hole : holes) {
        const Contour ring = orient_contour(hole, negative);
        if (ring.size() < 3) {
            continue;
        }
        // Vertices of holes and bridges get fixed values, so no text of an outer edge spreads to
        // them. The closing vertex added after each hole keeps its own.
        const auto add_bridge_vertex = [&path](Point point) {
            path.push_back({point, "", "0", std::nullopt});
        };
        for (const Point& point : ring) {
            add_bridge_vertex(point);
        }
        add_bridge_vertex(ring.back());
        add_bridge_vertex(ring.front());
        path.push_back(closing);
    }
    return path;
}

}  // namespace dravel
