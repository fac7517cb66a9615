#pragma once

#include <string>
#include <vector>

#include "base/point.h"
#include "dravel/sontrak_panel.h"
#include "util/faces.h"
#include "util/values.h"

namespace dravel {

// One Mirelda hole, in Mirelda coordinates (y up, x unmirrored).
struct PlateHole {
    Triple point;
    double diameter = 0;
    double depth = 0;
    DrillDirection direction = DrillDirection::vertical;
    Face side = Face::front;
    Triple drill_direction;
    std::string tag;
};

// One straight Mirelda slotting.
struct PlateSlotting {
    Face side = Face::front;
    Triple start;
    Triple end;
    double width = 0;
    double depth = 0;
    Triple drill_direction;
};

struct PanelFeatures {
    std::vector<PlateHole> holes;  // face by face; vertical drills before horizontal ones
    std::vector<PlateSlotting> slottings;
    std::vector<Point> outline;  // Sontrak coordinates, from the first usable OutLine
};

// Reads the drills, slots and outline of every PanelFace of `panel`. Back
// faces are seen from behind, so their x runs from the panel's other edge.
PanelFeatures read_panel_features(const PanelView& panel, double width, double thickness);

}  // namespace dravel
