#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/contour.h"
#include "util/faces.h"

namespace dravel {

// One outline vertex: its position, the texts of the edge that leaves it, and
// the circle it lies on when it is part of an arc.
struct OutlineVertex {
    Point point;
    std::string edge_text;
    std::string line_type;
    std::optional<Circle> arc;
};

// A plate outline in output coordinates, closed implicitly.
using Outline = std::vector<OutlineVertex>;

struct DrillRecord {
    DrillDirection direction = DrillDirection::vertical;
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
    double diameter = 0;
    double depth = 0;
    double dx = 0;
    double dy = 0;
    double dz = 0;
};

struct SlotRecord {
    std::string name;
    double x = 0;
    double y = 0;
    double length = 0;
    double width = 0;
    double depth = 0;
    std::int32_t angle = 0;
};

struct FaceFeatures {
    std::vector<DrillRecord> drills;
    std::vector<SlotRecord> slots;
    std::vector<Contour> inner_lines;
    std::vector<double> inner_line_depths;  // by position; may be shorter
    std::vector<Contour> through_contours;
};

// The features of both faces of a panel.
struct Faces {
    FaceFeatures front;
    FaceFeatures back;

    FaceFeatures& operator[](Face face) { return face == Face::back ? back : front; }
    const FaceFeatures& operator[](Face face) const { return face == Face::back ? back : front; }
};

// One groove as read: its contour in output coordinates, the circle it
// states or approximates, and the face it lies on. What it becomes depends
// on the other grooves, so that is left to the transform.
struct GrooveRecord {
    PositionSide side;
    Face face = Face::front;
    double depth = 0;
    double z0 = 0;  // the height of its first point
    bool through = false;
    Contour contour;
    std::optional<Circle> circle;
};

// One edge's banding: the text as found in the input and its numeric value.
struct EdgeBanding {
    std::string text = "0";
    double value = 0;
};

struct Banding {
    EdgeBanding front;
    EdgeBanding back;
    EdgeBanding left;
    EdgeBanding right;
};

}  // namespace dravel
