/*
 * Turns drills and slots into points on the panel's plane and measures how far shapes lie from
 * where they are expected. Corner points are built from a feature's angle as two perpendicular
 * unit directions, one along it and one to its left. The extent points made from them are then
 * held against a box to find a feature's overhang. Separately, two closed outlines are compared by
 * the distance from each one's vertices to the other's path.
 */
#include "findings/panel_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/angle.h"

namespace dravel::findings {

void Box::add(const Box& other) {
    // The bounds of an empty box are no real corners, so adding them as points could stretch this
    // box.
    if (other.empty) return;
    add(Point{other.min_x, other.min_y});
    add(Point{other.max_x, other.max_y});
}

Box box_of(const std::vector<PathVertex>& vertices) {
    Box box;
    for (const PathVertex& vertex : vertices) box.add(vertex.point);
    return box;
}

Point direction_of(std::int32_t angle) {
    const std::int32_t degrees = reduced_degrees(angle);
    // Quarter turns are given exactly: the cosine of a rounded pi / 2 is about 6e-17, not 0, which
    // would leave square features slightly tilted.
    switch (degrees) {
        case 0: return {1, 0};
        case 90: return {0, 1};
        case 180: return {-1, 0};
        case 270: return {0, -1};
        default: break;
    }
    const double radians = degrees * std::numbers::pi / 180;
    return {std::cos(radians), std::sin(radians)};
}

namespace {

Point along(Point origin, Point direction, double distance) {
    return {origin.x + direction.x * distance, origin.y + direction.y * distance};
}

Point left_of(Point direction) { return {-direction.y, direction.x}; }

Point offset(Point origin, Point u, double a, Point v, double b) {
    return along(along(origin, u, a), v, b);
}

}  // namespace

// The position is the slot's centre, and the corners run round it in order. At (10, 5), 8 by 2,
// angle 0, they are (6, 4), (14, 4), (14, 6), (6, 6).
std::array<Point, 4> slot_corners(const Feature& slot) {
    const Point u = direction_of(slot.angle);
    const Point v = left_of(u);
    const double half_length = slot.size_x / 2;
    const double half_width = slot.size_y / 2;
    const Point c = slot.position;
    return {offset(c, u, -half_length, v, -half_width), offset(c, u, half_length, v, -half_width),
            offset(c, u, half_length, v, half_width), offset(c, u, -half_length, v, half_width)};
}

// Here the position is the entry point, not the centre, with size_x as depth and size_y as
// diameter. The arrow's tip touches the entry and its base lies behind it, outside the body.
HorizontalDrillMarker horizontal_drill_marker(const Feature& drill, double arrow_size) {
    const Point u = direction_of(drill.angle);
    const Point v = left_of(u);
    const double depth = drill.size_x;
    const double radius = drill.size_y / 2;
    const Point entry = drill.position;
    HorizontalDrillMarker marker;
    marker.body = {offset(entry, u, 0, v, -radius), offset(entry, u, depth, v, -radius),
                   offset(entry, u, depth, v, radius), offset(entry, u, 0, v, radius)};
    marker.arrow = {entry, offset(entry, u, -arrow_size, v, -arrow_size / 2),
                    offset(entry, u, -arrow_size, v, arrow_size / 2)};
    return marker;
}

Extent feature_extent(const Feature& feature) {
    if (!feature.problem.empty()) return {};
    switch (feature.kind) {
        case FeatureKind::vertical_drill: {
            const Point c = feature.position;
            const double r = feature.size_x / 2;
            // The circle's four extreme points are enough to find its reach along both axes.
            return {{{{c.x - r, c.y}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x, c.y + r}}}, 4};
        }
        // Only the body is used, so the arrow size does not matter.
        case FeatureKind::horizontal_drill: return {horizontal_drill_marker(feature, 0).body, 4};
        case FeatureKind::slot: return {slot_corners(feature), 4};
    }
    return {};
}

namespace {

bool is_finite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

double distance_to_segment(Point point, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length_squared = dx * dx + dy * dy;
    double t = 0;
    // A segment of no length keeps t at 0, which avoids dividing by zero and measures to its
    // single point.
    if (length_squared > 0)
        t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / length_squared, 0.0, 1.0);
    return distance(point, {a.x + dx * t, a.y + dy * t});
}

// Distance from the closed path through `corners`; infinity when it is empty.
double distance_to_path(const std::vector<Point>& corners, Point point) {
    double nearest = std::numeric_limits<double>::infinity();
    // The modulo joins the last corner to the first; a lone corner becomes a segment of no length.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        nearest = std::min(
            nearest, distance_to_segment(point, corners[i], corners[(i + 1) % corners.size()]));
    }
    return nearest;
}

std::vector<Point> points_of(const std::vector<PathVertex>& vertices) {
    std::vector<Point> points;
    points.reserve(vertices.size());
    for (const PathVertex& vertex : vertices) points.push_back(vertex.point);
    return points;
}

// A NaN distance (from sums that overflowed) counts as infinitely far.
double or_infinity(double value) {
    // NaN compares false with everything, so a running maximum could silently drop it.
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
}

}  // namespace

// Takes the larger overshoot of the two axes, not the straight-line distance: 3 past the right and
// 4 past the top gives 4, not 5. Points inside or on the edge give 0.
double distance_outside(const Box& box, Point point) {
    if (!is_finite(point) || box.empty) return std::numeric_limits<double>::infinity();
    const double dx = std::max({box.min_x - point.x, point.x - box.max_x, 0.0});
    const double dy = std::max({box.min_y - point.y, point.y - box.max_y, 0.0});
    return or_infinity(std::max(dx, dy));
}

double feature_overhang(const Feature& feature, const Box& box) {
    if (!feature.problem.empty()) return 0;
    // Only the entry counts, however far the hole runs.
    if (feature.kind == FeatureKind::horizontal_drill)
        return distance_outside(box, feature.position);
    double overhang = 0;
    for (Point point : feature_extent(feature))
        overhang = std::max(overhang, distance_outside(box, point));
    return overhang;
}

double cutting_departure(const std::vector<PathVertex>& outline,
                         const std::vector<PathVertex>& cutting, double allowed) {
    // With equal counts, vertices are first paired by index, which settles the common case without
    // measuring every vertex against every segment. A failed pairing decides nothing, since the
    // same shape may start at another vertex.
    if (outline.size() == cutting.size()) {
        double largest = 0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Point a = outline[i].point;
            const Point b = cutting[i].point;
            largest = std::max({largest, std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
        }
        if (largest <= allowed) return 0;
    }
    const std::vector<Point> outline_points = points_of(outline);
    const std::vector<Point> cutting_points = points_of(cutting);
    double largest = 0;
    // Both directions are needed: if the cutting skips one corner of a square, its own vertices
    // all lie on the outline, and only the skipped corner shows the gap.
    for (Point point : cutting_points)
        largest = std::max(largest, or_infinity(distance_to_path(outline_points, point)));
    for (Point point : outline_points)
        largest = std::max(largest, or_infinity(distance_to_path(cutting_points, point)));
    // Returns the whole distance, not the excess: 0.6 with 0.5 allowed gives 0.6.
    return largest <= allowed ? 0 : largest;
}

}  // namespace dravel::findings
