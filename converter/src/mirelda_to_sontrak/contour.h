#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/records.h"
#include "util/value_range.h"
#include "util/xml_reader.h"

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

PointSegment read_point_segment(const xml::Document& document, const xml::Element& point);

// Contour in output coordinates from the `point` elements of one contour.
Contour read_contour(const xml::Document& document, std::span<const xml::Element* const> points);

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

bool is_axis_rectangle(const Contour& contour);

struct AxisShare {
    double share = 0;
    double perimeter = 0;
};
AxisShare axis_share(const Contour& contour);
bool mostly_rectilinear(const Contour& contour);

// `element` is the element whose `point` children made `contour`.
std::optional<CircleFit> fit_circle(const xml::Document& document, const xml::Element& element,
                                    const Contour& contour);

void reverse_outline(Contour& points, std::vector<OutlineVertex>& vertices,
                     std::vector<ArcMark>& arcs);

Contour bridge_holes(const Contour& outer, std::span<const Contour> holes);
std::vector<OutlineVertex> bridge_hole_vertices(const std::vector<OutlineVertex>& outer,
                                                std::span<const Contour> holes);

}  // namespace dravel
