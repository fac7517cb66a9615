/*
 * Turns a plate's hole and slotting nodes into drill and slot records and files each under the
 * front or back face. Both readers mirror y and round positions, while depths, diameters and
 * widths pass through as read. The face comes from tool direction, declared side and height,
 * weighed differently for edge holes, vertical holes and slottings.
 */
#include "mirelda_to_sontrak/holes_and_slots.h"

#include <cmath>
#include <utility>

#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {
namespace {

// A feature at or beyond half the thickness (less a hair, so that exactly
// half counts) lies on the back.
bool beyond_half_thickness(double z, double thickness) { return z >= thickness * 0.5 - 0.000001; }

}  // namespace

// Expects roughly unit-length vectors along an axis. A diagonal such as (0.7, 0.7, 0) passes no
// threshold and ends at 0, as does a zero vector.
std::int32_t direction_angle(double dx, double dy, double dz) {
    if (std::fabs(dx) < 0.1 && std::fabs(dy) < 0.1 && std::fabs(dz) > 0.9) {
        return dz > 0 ? 0 : 180;
    }
    if (std::fabs(dx) > 0.9) return dx > 0 ? 0 : 180;
    // The vector still has the source's y direction while positions are mirrored, so (0, 1, 0)
    // points down in the output and gives 270.
    if (std::fabs(dy) > 0.9) return dy > 0 ? 270 : 90;
    return 0;
}

// Tag "A" with hardware "5" gives "开孔A5"; with both empty the name is just "孔".
std::string drill_name(std::string_view hole_tag, std::string_view hardware_number) {
    std::string name = hole_tag.empty() ? "孔" : "开孔";
    name += hole_tag;
    name += hardware_number;
    return name;
}

// With thickness 18, z 9 is on the back whatever the side says, z 5 only if the side is back, and
// z 0 stays on the front.
bool lies_on_back(double z, const PositionSide& side, double thickness) {
    return beyond_half_thickness(z, thickness) || (side.is_back() && z > 0.000001);
}

bool hole_is_on_back(DrillDirection direction, const PositionSide& side, double z, double dz,
                     double thickness) {
    // For holes that are not vertical, height says nothing about the face, so only the declared
    // side counts.
    if (direction != DrillDirection::vertical) return side.is_back();
    // A clear tool direction outranks the height; z decides only when dz is between -0.5 and 0.5.
    if (dz < -0.5) return true;
    if (dz > 0.5) return false;
    return beyond_half_thickness(z, thickness);
}

bool slot_is_on_back(const PositionSide& side, double start_z, double dz, double thickness) {
    if (dz < -0.5) return true;
    if (dz > 0.5) return false;
    return lies_on_back(start_z, side, thickness);
}

void read_holes(xml::Node plate, double thickness, Faces& faces) {
    const xml::Node holes = plate.child("holes");
    if (!holes) return;
    for (const xml::Node hole : holes.children("hole")) {
        const Triple point = parse_point3(hole.value("point"));
        const Triple direction = parse_vector3(hole.value("drilldirection"));
        DrillRecord drill;
        drill.direction = drill_direction_from_text(hole.value("direction"));
        drill.name = drill_name(hole.value("holetag"), hole.value("HardwareNum"));
        drill.x = round3(point.x);
        // Outlines are mirrored in y too, so this sign must change together with theirs. The
        // height z is kept unrounded.
        drill.y = round3(-point.y);
        drill.z = point.z;
        drill.diameter = hole.number("diameter");
        drill.depth = hole.number("depth");
        drill.dx = direction.x;
        drill.dy = direction.y;
        drill.dz = direction.z;
        const bool on_back =
            hole_is_on_back(drill.direction, PositionSide(hole.value("positionside")), point.z,
                            direction.z, thickness);
        faces[on_back ? Face::back : Face::front].drills.push_back(std::move(drill));
    }
}

void read_slottings(xml::Node plate, double thickness, Faces& faces) {
    const xml::Node slottings = plate.child("slottings");
    if (!slottings) return;
    for (const xml::Node slotting : slottings.children("slotting")) {
        const double start_x = slotting.number("slottingstartx");
        const double start_y = slotting.number("slottingstarty");
        const double end_x = slotting.number("slottingendx");
        const double end_y = slotting.number("slottingendy");
        const double start_z = slotting.number("slottingstartz");
        const Triple direction = parse_vector3(slotting.value("drilldirection"));
        SlotRecord slot;
        slot.name = "开槽";
        // The record holds the slot's centre: y from 100 to 300 becomes -200. Swapping start and
        // end changes neither centre nor length.
        slot.x = round3((start_x + end_x) * 0.5);
        slot.y = round3(-(start_y + end_y) * 0.5);
        slot.length = std::fabs(end_x - start_x);
        slot.width = slotting.number("slottingwidth");
        slot.depth = slotting.number("slottingdepth");
        slot.angle = direction_angle(direction.x, direction.y, direction.z);
        const bool on_back = slot_is_on_back(PositionSide(slotting.value("positionside")), start_z,
                                             direction.z, thickness);
        faces[on_back ? Face::back : Face::front].slots.push_back(std::move(slot));
    }
}

}  // namespace dravel
