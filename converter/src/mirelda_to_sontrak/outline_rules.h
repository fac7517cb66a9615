#pragma once

#include <cstdint>

#include "base/point.h"

namespace dravel {

// Rounds to thousandths, mirrors y, drops near-duplicates of the last kept
// point and a repeated closing point.
PointList normalize_outline(const PointList& points);
// The same in place.
void normalize_outline_in_place(PointList& points);

// The points after `start` that approximate the arc to `end`; direction code
// 1 clockwise, 2 counter-clockwise, anything else straight.
PointList sample_arc(Point start, Point end, double radius, Point centre, std::int32_t direction,
                     std::int32_t segment_limit);
// The same points, appended to `out`.
void append_arc_points(PointList& out, Point start, Point end, double radius, Point centre,
                       std::int32_t direction, std::int32_t segment_limit);

}  // namespace dravel
