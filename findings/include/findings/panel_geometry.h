#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/point.h"
#include "findings/sontrak_panels.h"

namespace dravel::findings {

// How far geometry may reach beyond the outline before it counts: the
// converter's own tolerance for "the same point".
inline constexpr double outline_tolerance = 0.01;

struct Box {
    double min_x = 0;
    double min_y = 0;
    double max_x = 0;
    double max_y = 0;
    bool empty = true;

    // Inline: drawings add every vertex of every outline.
    void add(Point point) {
        if (empty) {
            min_x = max_x = point.x;
            min_y = max_y = point.y;
            empty = false;
            return;
        }
        min_x = std::min(min_x, point.x);
        max_x = std::max(max_x, point.x);
        min_y = std::min(min_y, point.y);
        max_y = std::max(max_y, point.y);
    }
    void add(const Box& other);
    double width() const { return empty ? 0 : max_x - min_x; }
    double height() const { return empty ? 0 : max_y - min_y; }
};

Box box_of(const std::vector<PathVertex>& vertices);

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
// the arrow): four for every kind, none for a feature that cannot be placed.
// Held in place rather than allocated, as every feature is measured several
// times.
struct Extent {
    std::array<Point, 4> points{};
    std::size_t count = 0;

    const Point* begin() const { return points.data(); }
    const Point* end() const { return points.data() + count; }
    bool empty() const { return count == 0; }
};
Extent feature_extent(const Feature& feature);

// How far a point lies beyond the box of a face's OutLine, the larger of
// its distances along x and along y; 0 inside or on the box, infinity for a
// point that is not finite. The box, not the outline itself: panel software
// places machining over the plate's rectangle, so a slot runs out through a
// rounded corner and an edge drill enters where the corner was.
double distance_outside(const Box& box, Point point);

// How far a feature reaches beyond the box: a vertical drill with its whole
// circle and a slot with its rectangle; a horizontal drill only with the
// point where it enters the edge, because documents disagree on whether its
// Angle names the way the drill goes or the edge it comes from.
double feature_overhang(const Feature& feature, const Box& box);

// The largest distance by which a cutting outline departs from its outline,
// or 0 when it stays within `allowed`. Vertex i of a conforming cutting
// outline is vertex i of the outline moved by at most one banding thickness
// along each axis; when that pairing does not hold (other vertex counts, a
// bridged cut-out), each vertex's distance from the other path counts.
double cutting_departure(const std::vector<PathVertex>& outline,
                         const std::vector<PathVertex>& cutting, double allowed);

}  // namespace dravel::findings
