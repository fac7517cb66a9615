#include "sontrak_to_mirelda/panel_features.h"

#include <cstdint>
#include <string_view>

#include "base/angle.h"
#include "base/text_rules.h"
#include "sontrak_to_mirelda/panel_values.h"

namespace dravel {
namespace {

// What one PanelFace contributes depends on the side it faces.
struct FaceContext {
    Face side = Face::front;
    double width = 0;
    double thickness = 0;

    bool back() const { return side == Face::back; }
};

// Only an `Index` of exactly "0" is the front face.
Face face_side(xml::Node face) {
    const auto index = face.attr("Index");
    return index && *index == "0" ? Face::front : Face::back;
}

// Pos_x in front-face terms: a back face measures x from the opposite edge.
double front_x(xml::Node element, const FaceContext& face) {
    const double x = element.number("Pos_x");
    return face.back() ? round3(face.width - x) : x;
}

double mirelda_y(xml::Node element) { return round3(-element.number("Pos_y")); }

// The in-plane direction that a Sontrak angle names: 90 points to -y,
// 270 to +y, 180 to -x, anything else to +x.
Point planar_direction(std::int32_t angle) {
    switch (reduced_degrees(angle)) {
        case 90: return {0, -1};
        case 270: return {0, 1};
        case 180: return {-1, 0};
        default: return {1, 0};
    }
}

PlateHole vertical_hole(xml::Node drill, const FaceContext& face) {
    const double dz = reduced_degrees(angle_attribute(drill)) == 0 ? 1 : -1;
    return PlateHole{
        .point = {round3(front_x(drill, face)), mirelda_y(drill), face.back() ? face.thickness : 0},
        .diameter = drill.number("Size_x"),
        .depth = drill.number("Depth"),
        .direction = DrillDirection::vertical,
        .side = face.side,
        .drill_direction = {0, 0, dz},
        .tag = std::string(drill.value("Name")),
    };
}

PlateHole horizontal_hole(xml::Node drill, const FaceContext& face) {
    const Point base = planar_direction(angle_attribute(drill));
    return PlateHole{
        .point = {round3(front_x(drill, face)), mirelda_y(drill), drill.number("Depth")},
        .diameter = drill.number("Size_y"),
        .depth = drill.number("Size_x"),
        .direction = DrillDirection::horizontal,
        .side = face.side,
        // Seen from the back, left and right swap; a zero turns into negative zero.
        .drill_direction = {face.back() ? -base.x : base.x, base.y, 0},
        .tag = std::string(drill.value("Name")),
    };
}

PlateSlotting slotting(xml::Node slot, const FaceContext& face) {
    std::int32_t angle = angle_attribute(slot);
    if (face.back() && angle == 0) {
        angle = 180;
    } else if (face.back() && angle == 180) {
        angle = 0;
    }
    const Point direction = planar_direction(angle);

    const double x = front_x(slot, face);
    const double half_length = slot.number("Size_x") * 0.5;
    const double y = mirelda_y(slot);
    const double z = face.back() ? round3(face.thickness) : 0;

    return PlateSlotting{
        .side = face.side,
        .start = {round3(x - half_length), y, z},
        .end = {round3(x + half_length), y, z},
        .width = slot.number("Size_y"),
        .depth = slot.number("Depth"),
        .drill_direction = {direction.x, direction.y, 0},
    };
}

// Outline vertices carry "x y z" texts; a vertex with fewer than two parts adds nothing.
std::vector<Point> outline_points(xml::Node outline) {
    std::vector<Point> points;
    for (const xml::Node vertex : outline.children("Vertex")) {
        const auto parts = split_white_space(vertex.value("Value"));
        if (parts.size() < 2) continue;
        points.push_back({round3(parse_number(parts[0]).value_or(0)),
                          round3(parse_number(parts[1]).value_or(0))});
    }
    return points;
}

}  // namespace

PanelFeatures read_panel_features(xml::Node panel, double width, double thickness) {
    PanelFeatures features;
    for (const xml::Node face_element : panel.children("PanelFace")) {
        const FaceContext face{face_side(face_element), width, thickness};
        for (const xml::Node drill : face_element.children("VerticalDrill")) {
            features.holes.push_back(vertical_hole(drill, face));
        }
        for (const xml::Node drill : face_element.children("HorizontalDrill")) {
            features.holes.push_back(horizontal_hole(drill, face));
        }
        for (const xml::Node slot : face_element.children("Slot")) {
            features.slottings.push_back(slotting(slot, face));
        }
        // Both faces repeat the panel's outline; the first one that yields points wins.
        if (features.outline.empty()) {
            if (const xml::Node outline = face_element.child("OutLine")) {
                features.outline = outline_points(outline);
            }
        }
    }
    return features;
}

}  // namespace dravel
