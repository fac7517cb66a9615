#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace dravel {

struct Point {
    double x = 0;
    double y = 0;
};

using PointList = std::vector<Point>;

// Euclidean distance, written out as √(dx² + dy²) so that every geometric
// test rounds the same way.
inline double distance(Point a, Point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Two points count as one when both coordinates differ by less than 0.01.
inline bool same_place(Point a, Point b) {
    return std::fabs(a.x - b.x) < 0.01 && std::fabs(a.y - b.y) < 0.01;
}

// Twice the signed area of the polygon through `points`, closing edge
// included: positive when it runs anticlockwise with y pointing up.
// `point_of` gives an element's position, for paths whose vertices carry more.
template <class Points, class PointOf = std::identity>
double twice_signed_area(const Points& points, PointOf point_of = {}) {
    const std::size_t count = std::size(points);
    if (count == 0) return 0;
    // Summed edge by edge from the first point's, the closing edge last.
    double sum = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Point a = point_of(points[i]);
        const Point b = point_of(points[i + 1]);
        sum += a.x * b.y - b.x * a.y;
    }
    const Point last = point_of(points[count - 1]);
    const Point first = point_of(points[0]);
    return sum + (last.x * first.y - first.x * last.y);
}

}  // namespace dravel
