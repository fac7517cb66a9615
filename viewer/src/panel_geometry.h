#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sontrak_panels.h"
#include "util/point.h"

namespace dravel::view {

// How far a point may lie beyond the outline's bounding box before the panel
// is flagged: the converter's own tolerance for "the same point".
inline constexpr double outline_tolerance = 0.01;

struct Box {
    double min_x = 0;
    double min_y = 0;
    double max_x = 0;
    double max_y = 0;
    bool empty = true;

    void add(Point point);
    void add(const Box& other);
    double width() const { return empty ? 0 : max_x - min_x; }
    double height() const { return empty ? 0 : max_y - min_y; }
};

Box box_of(const std::vector<PathVertex>& vertices);

// True when the point lies beyond the box by more than `outline_tolerance`.
bool lies_outside(const Box& box, Point point);

// The unit vector of a direction given in degrees, counter-clockwise from +x
// with y pointing up (the document's own axes). Quarter turns are exact.
Point direction_of(std::int32_t angle);

// A slot: Size_x along the Angle direction, Size_y across it, centred on its
// position. Corners in order: back-right, front-right, front-left, back-left
// as seen along the direction, i.e. counter-clockwise.
std::array<Point, 4> slot_corners(const Feature& slot);

// A horizontal drill enters the panel's edge at its position and runs Size_x
// deep along its Angle; Size_y is its diameter.
struct HorizontalDrillMarker {
    std::array<Point, 4> body;   // the drilled hole, counter-clockwise from the entry's right side
    std::array<Point, 3> arrow;  // tip at the entry point, base outside the edge
};
HorizontalDrillMarker horizontal_drill_marker(const Feature& drill, double arrow_size);

// The points whose bounding box is the feature's drawn extent (the hole, not
// the arrow). Empty for a feature that cannot be placed.
std::vector<Point> feature_extent(const Feature& feature);

// Why a panel needs a second look: geometry beyond its own outline, numbers
// that cannot be read, a face without outline. One text per finding.
std::vector<std::string> panel_flags(const PanelView& panel);

}  // namespace dravel::view
