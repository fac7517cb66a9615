/*
 * A pair of coordinates, zero by default, and a list type.
 */
#pragma once

#include <vector>

namespace dravel {

struct Point {
    double x = 0;
    double y = 0;
};

using PointList = std::vector<Point>;

}  // namespace dravel
