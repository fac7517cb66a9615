#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/records.h"
#include "util/value_range.h"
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

Contour drop_closing_point(const Contour& contour);
Contour orient_contour(const Contour& contour, bool want_non_negative);

// The x and y ranges of a contour's points; coordinates that are not numbers
// are passed over.
struct ContourExtent {
    ValueRange x;
    ValueRange y;
};
ContourExtent contour_extent(const Contour& contour);

// Twice the signed area, closing edge included; negative means clockwise
// in output coordinates.
double signed_area(const Contour& contour);
// Clockwise with at least three points.
bool is_negative(const Contour& contour);

// The points-apart test of the outline steps: more than 0.01 apart in x or in y.
bool apart_in_some_axis(Point a, Point b);

bool is_axis_rectangle(const Contour& contour);

struct AxisShare {
    double share = 0;
    double perimeter = 0;
};
AxisShare axis_share(const Contour& contour);
bool mostly_rectilinear(const Contour& contour);

// `segments` are the ones that made `contour`.
std::optional<Circle> fit_circle(std::span<const PointSegment> segments, const Contour& contour);

// Turns the direction of travel round; every edge keeps its texts.
void reverse_outline(Outline& outline);

Contour bridge_holes(const Contour& outer, std::span<const Contour> holes);
Outline bridge_hole_vertices(const Outline& outer, std::span<const Contour> holes);

}  // namespace dravel
