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
Face face_side(const FaceView& face) { return face.index == "0" ? Face::front : Face::back; }

// Pos_x in front-face terms: a back face measures x from the opposite edge.
double front_x(const Feature& feature, const FaceContext& face) {
    const double x = feature_number(feature, "Pos_x");
    return face.back() ? round3(face.width - x) : x;
}

double mirelda_y(const Feature& feature) { return round3(-feature_number(feature, "Pos_y")); }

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

PlateHole vertical_hole(const Feature& drill, const FaceContext& face) {
    const double dz = reduced_degrees(angle_attribute(drill)) == 0 ? 1 : -1;
    return PlateHole{
        .point = {round3(front_x(drill, face)), mirelda_y(drill), face.back() ? face.thickness : 0},
        .diameter = feature_number(drill, "Size_x"),
        .depth = feature_number(drill, "Depth"),
        .direction = DrillDirection::vertical,
        .side = face.side,
        .drill_direction = {0, 0, dz},
        .tag = drill.name,
    };
}

PlateHole horizontal_hole(const Feature& drill, const FaceContext& face) {
    const Point base = planar_direction(angle_attribute(drill));
    return PlateHole{
        .point = {round3(front_x(drill, face)), mirelda_y(drill), feature_number(drill, "Depth")},
        .diameter = feature_number(drill, "Size_y"),
        .depth = feature_number(drill, "Size_x"),
        .direction = DrillDirection::horizontal,
        .side = face.side,
        // Seen from the back, left and right swap; a zero turns into negative zero.
        .drill_direction = {face.back() ? -base.x : base.x, base.y, 0},
        .tag = drill.name,
    };
}

PlateSlotting slotting(const Feature& slot, const FaceContext& face) {
    std::int32_t angle = angle_attribute(slot);
    if (face.back() && angle == 0) {
        angle = 180;
    } else if (face.back() && angle == 180) {
        angle = 0;
    }
    const Point direction = planar_direction(angle);

    const double x = front_x(slot, face);
    const double half_length = feature_number(slot, "Size_x") * 0.5;
    const double y = mirelda_y(slot);
    const double z = face.back() ? round3(face.thickness) : 0;

    return PlateSlotting{
        .side = face.side,
        .start = {round3(x - half_length), y, z},
        .end = {round3(x + half_length), y, z},
        .width = feature_number(slot, "Size_y"),
        .depth = feature_number(slot, "Depth"),
        .drill_direction = {direction.x, direction.y, 0},
    };
}

// Outline vertices carry "x y z" texts. A Value that gives no finite
// position still counts here when it has two parts: an unreadable one reads
// as 0. A vertex with fewer than two parts adds nothing.
void add_unreadable_point(std::vector<Point>& points, std::string_view value) {
    const auto parts = split_white_space(value);
    if (parts.size() < 2) return;
    points.push_back(
        {round3(parse_number(parts[0]).value_or(0)), round3(parse_number(parts[1]).value_or(0))});
}

std::vector<Point> outline_points(const VertexPath& outline) {
    std::vector<Point> points;
    points.reserve(outline.vertices.size());
    auto unreadable = outline.unreadable.begin();
    const auto add_unreadable_before = [&](std::size_t readable) {
        for (; unreadable != outline.unreadable.end() && unreadable->before == readable;
             ++unreadable) {
            add_unreadable_point(points, unreadable->value);
        }
    };
    for (std::size_t i = 0; i < outline.vertices.size(); ++i) {
        add_unreadable_before(i);
        const Point point = outline.vertices[i].point;
        points.push_back({round3(point.x), round3(point.y)});
    }
    add_unreadable_before(outline.vertices.size());
    return points;
}

}  // namespace

PanelFeatures read_panel_features(const PanelView& panel, double width, double thickness) {
    PanelFeatures features;
    for (const FaceView& face_view : panel.faces) {
        const FaceContext face{face_side(face_view), width, thickness};
        const auto of_kind = [&](FeatureKind kind, auto add) {
            for (const Feature& feature : face_view.features) {
                if (feature.kind == kind) add(feature);
            }
        };
        of_kind(FeatureKind::vertical_drill, [&](const Feature& drill) {
            features.holes.push_back(vertical_hole(drill, face));
        });
        of_kind(FeatureKind::horizontal_drill, [&](const Feature& drill) {
            features.holes.push_back(horizontal_hole(drill, face));
        });
        of_kind(FeatureKind::slot,
                [&](const Feature& slot) { features.slottings.push_back(slotting(slot, face)); });
        // Both faces repeat the panel's outline; the first one that yields points wins.
        if (features.outline.empty() && face_view.outline) {
            features.outline = outline_points(*face_view.outline);
        }
    }
    return features;
}

}  // namespace dravel
