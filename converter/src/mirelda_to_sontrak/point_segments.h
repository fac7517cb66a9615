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
struct PointSegment {
    Point start;
    Point end;
    double radius = 0;
    std::int32_t direction = 3;  // 1 clockwise, 2 counter-clockwise, else straight
    Point centre;
    std::string_view edge_text = "1";
};

PointSegment read_point_segment(xml::Node point);

// The segments of a contour's `point` elements, in order.
std::vector<PointSegment> read_point_segments(xml::Children points);

// Contour in output coordinates from the segments of one contour.
Contour read_contour(std::span<const PointSegment> segments);

// The circle the segments state, when the contour they made agrees with it,
// else the one the contour approximates.
std::optional<Circle> fit_circle(std::span<const PointSegment> segments, const Contour& contour);

}  // namespace dravel
