#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/contour.h"
#include "util/xml_node.h"

namespace dravel {

// The attributes of one Mirelda `point` element, in Mirelda coordinates.
// `edge_text` views the document (or a literal) and lives as long as it.
//
// A straight segment (radius 0 or less) is drawn from where the one before it
// ended and has no circle, so only the first segment of a list reads its
// start and only arcs read their centre: the others keep the origin. Most
// segments are straight, and their coordinates are most of what is read.
struct PointSegment {
    Point start;
    double start_z = 0;  // read with `start`
    Point end;
    double radius = 0;
    std::int32_t direction = 3;  // 1 clockwise, 2 counter-clockwise, else straight
    Point centre;
    std::string_view edge_text = "1";
};

// `first`: whether the point starts its list.
PointSegment read_point_segment(xml::Node point, bool first = true);

// The segments of a contour's `point` elements, in order; the second form
// reuses the room of `segments`.
std::vector<PointSegment> read_point_segments(xml::Children points);
void read_point_segments(xml::Children points, std::vector<PointSegment>& segments);

// Contour in output coordinates from the segments of one contour.
Contour read_contour(std::span<const PointSegment> segments);

// The circle the segments state, when the contour they made agrees with it,
// else the one the contour approximates.
std::optional<Circle> fit_circle(std::span<const PointSegment> segments, const Contour& contour);

}  // namespace dravel
