#include "sontrak_to_mirelda/panel_features.h"

#include <cstdint>
#include <string_view>

#include "sontrak_to_mirelda/panel_values.h"
#include "util/text_rules.h"

namespace dravel {
namespace {

// What one PanelFace contributes depends on the side it faces.
struct FaceContext {
    std::string side;  // "0" front, "1" back
    double width = 0;
    double thickness = 0;

    bool back() const { return side == "1"; }
};

std::string face_side(const xml::Document& document, const xml::Element& face) {
    const auto index = xml::attribute(document, face, "Index");
    return index && *index == "0" ? "0" : "1";
}

// Pos_x in front-face terms: a back face measures x from the opposite edge.
double front_x(const xml::Document& document, const xml::Element& element,
               const FaceContext& face) {
    const double x = number_attribute(document, element, "Pos_x");
    return face.back() ? round3(face.width - x) : x;
}

double mirelda_y(const xml::Document& document, const xml::Element& element) {
    return round3(-number_attribute(document, element, "Pos_y"));
}

// The in-plane direction that a Sontrak angle names: 90 points to -y,
// 270 to +y, 180 to -x, anything else to +x.
Point planar_direction(std::int32_t angle) {
    switch (reduce_angle(angle)) {
        case 90: return {0, -1};
        case 270: return {0, 1};
        case 180: return {-1, 0};
        default: return {1, 0};
    }
}

PlateHole vertical_hole(const xml::Document& document, const xml::Element& drill,
                        const FaceContext& face) {
    const double dz = reduce_angle(angle_attribute(document, drill)) == 0 ? 1 : -1;
    return PlateHole{
        .point = {round3(front_x(document, drill, face)), mirelda_y(document, drill),
                  face.back() ? face.thickness : 0},
        .diameter = number_attribute(document, drill, "Size_x"),
        .depth = number_attribute(document, drill, "Depth"),
        .direction = "1",
        .side = face.side,
        .drill_direction = {0, 0, dz},
        .tag = std::string(xml::attribute_text(document, drill, "Name")),
    };
}

PlateHole horizontal_hole(const xml::Document& document, const xml::Element& drill,
                          const FaceContext& face) {
    const Point base = planar_direction(angle_attribute(document, drill));
    return PlateHole{
        .point = {round3(front_x(document, drill, face)), mirelda_y(document, drill),
                  number_attribute(document, drill, "Depth")},
        .diameter = number_attribute(document, drill, "Size_y"),
        .depth = number_attribute(document, drill, "Size_x"),
        .direction = "0",
        .side = face.side,
        // Seen from the back, left and right swap; a zero turns into negative zero.
        .drill_direction = {face.back() ? -base.x : base.x, base.y, 0},
        .tag = std::string(xml::attribute_text(document, drill, "Name")),
    };
}

PlateSlotting slotting(const xml::Document& document, const xml::Element& slot,
                       const FaceContext& face) {
    std::int32_t angle = angle_attribute(document, slot);
    if (face.back() && angle == 0) {
        angle = 180;
    } else if (face.back() && angle == 180) {
        angle = 0;
    }
    const Point direction = planar_direction(angle);

    const double x = front_x(document, slot, face);
    const double half_length = number_attribute(document, slot, "Size_x") * 0.5;
    const double y = mirelda_y(document, slot);
    const double z = face.back() ? round3(face.thickness) : 0;

    return PlateSlotting{
        .side = face.side,
        .start = {round3(x - half_length), y, z},
        .end = {round3(x + half_length), y, z},
        .width = number_attribute(document, slot, "Size_y"),
        .depth = number_attribute(document, slot, "Depth"),
        .drill_direction = {direction.x, direction.y, 0},
    };
}

// Outline vertices carry "x y z" texts; a vertex with fewer than two parts adds nothing.
std::vector<Point> outline_points(const xml::Document& document, const xml::Element& outline) {
    std::vector<Point> points;
    for (const xml::Element* vertex : xml::children(document, outline, "Vertex")) {
        const auto parts = split_white_space(xml::attribute_text(document, *vertex, "Value"));
        if (parts.size() < 2) continue;
        points.push_back({round3(parse_number(parts[0]).value_or(0)),
                          round3(parse_number(parts[1]).value_or(0))});
    }
    return points;
}

}  // namespace

PanelFeatures read_panel_features(const xml::Document& document, const xml::Element& panel,
                                  double width, double thickness) {
    PanelFeatures features;
    for (const xml::Element* face_element : xml::children(document, panel, "PanelFace")) {
        const FaceContext face{face_side(document, *face_element), width, thickness};
        for (const xml::Element* drill : xml::children(document, *face_element, "VerticalDrill")) {
            features.holes.push_back(vertical_hole(document, *drill, face));
        }
        for (const xml::Element* drill :
             xml::children(document, *face_element, "HorizontalDrill")) {
            features.holes.push_back(horizontal_hole(document, *drill, face));
        }
        for (const xml::Element* slot : xml::children(document, *face_element, "Slot")) {
            features.slottings.push_back(slotting(document, *slot, face));
        }
        // Both faces repeat the panel's outline; the first one that yields points wins.
        if (features.outline.empty()) {
            if (const xml::Element* outline = xml::first_child(document, *face_element, "OutLine")) {
                features.outline = outline_points(document, *outline);
            }
        }
    }
    return features;
}

}  // namespace dravel
