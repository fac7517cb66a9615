#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "base/point.h"
#include "util/value_range.h"

namespace dravel {

// A polyline in output coordinates, closed implicitly unless a step appends
// its first point again.
using Contour = std::vector<Point>;

struct Circle {
    Point centre;
    double radius = 0;
};

// Fewer points than this never make a circle.
inline constexpr std::size_t circle_min_points = 8;

Contour drop_closing_point(const Contour& contour);
Contour orient_contour(const Contour& contour, bool want_non_negative);

// The x and y ranges of a contour's points; coordinates that are not numbers
// are passed over.
struct ContourExtent {
    ValueRange x;
    ValueRange y;
};
ContourExtent contour_extent(std::span<const Point> contour);

// Whether the contour's bounding box is nearly square and not degenerate:
// a flat or elongated box cannot hold a circle.
bool has_round_extent(std::span<const Point> contour);

// Clockwise with at least three points.
bool is_negative(const Contour& contour);

// The points-apart test of the outline steps: more than 0.01 apart in x or in y.
bool apart_in_some_axis(Point a, Point b);

bool is_axis_rectangle(const Contour& contour);

struct AxisShare {
    double share = 0;
    double perimeter = 0;
};
AxisShare axis_share(std::span<const Point> contour);
bool mostly_rectilinear(std::span<const Point> contour);

// The circle a polygon approximates, from its vertices alone.
std::optional<Circle> circle_of_polygon(const Contour& contour);

// One path around the outer contour and each hole, so that a machine that
// follows a single line cuts them all.
Contour bridge_holes(const Contour& outer, std::span<const Contour> holes);

}  // namespace dravel
