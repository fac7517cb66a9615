#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/faces.h"
#include "util/point.h"

namespace dravel {

// A polyline in output coordinates, closed implicitly unless a step appends
// its first point again.
using Contour = std::vector<Point>;

// One outline vertex; the texts describe the edge that leaves it.
struct OutlineVertex {
    std::string edge_text;
    double x = 0;
    double y = 0;
    std::string line_type;
};

// Whether a vertex lies on an arc, and which.
struct ArcMark {
    bool is_arc = false;
    double centre_x = 0;
    double centre_y = 0;
    double radius = 0;
};

struct CircleFit {
    double centre_x = 0;
    double centre_y = 0;
    double radius = 0;
};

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
