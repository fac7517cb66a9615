#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mirelda_to_sontrak/records.h"
#include "util/faces.h"
#include "util/xml_node.h"

namespace dravel {

// Appends the plate's holes, then its slottings, to the face each belongs to.
void read_holes(xml::Node plate, double thickness, Faces& faces);
void read_slottings(xml::Node plate, double thickness, Faces& faces);

// Whole degrees (0, 90, 180 or 270) of a tool direction vector, as drills and
// slots carry them.
std::int32_t direction_angle(double dx, double dy, double dz);

// "开孔{tag}{hardware}" for tagged holes, "孔{hardware}" otherwise.
std::string drill_name(std::string_view hole_tag, std::string_view hardware_number);

// At or beyond half the thickness, or declared on the back and above the
// front surface: where grooves and slottings without a clear tool direction lie.
bool lies_on_back(double z, const PositionSide& side, double thickness);
bool hole_is_on_back(DrillDirection direction, const PositionSide& side, double z, double dz,
                     double thickness);
bool slot_is_on_back(const PositionSide& side, double start_z, double dz, double thickness);

}  // namespace dravel
