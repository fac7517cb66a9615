#pragma once

#include <cmath>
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

}  // namespace dravel
