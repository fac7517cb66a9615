/*
 * Computes the boxes, directions and corner points that describe a panel's shapes, and uses them
 * to flag geometry beyond a face's outline. An angle becomes a unit vector, from which slot and
 * drill corners are built; feature_extent picks the points that matter for each kind of feature.
 * Flagging a panel builds one box per face from its outline and tests paths and features against
 * it, so the rest of a face is judged only when the outline has at least one vertex. The flags are
 * plain English texts in the order they are found.
 */
#include "panel_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "util/output_text.h"
#include "util/values.h"

namespace dravel::view {

void Box::add(Point point) {
    // The first point sets both ends of each range. Comparing it with the initial field values
    // instead could stretch the box to a place where no point lies.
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

void Box::add(const Box& other) {
    // An empty box has no real corners, so adding them would widen this one wrongly. Otherwise two
    // opposite corners are enough: x 0 to 10 joined with x 5 to 20 gives 0 to 20.
    if (other.empty) return;
    add(Point{other.min_x, other.min_y});
    add(Point{other.max_x, other.max_y});
}

// An empty list adds no point, so both check_face functions test for vertices before they call
// this.
Box box_of(const std::vector<PathVertex>& vertices) {
    Box box;
    for (const PathVertex& vertex : vertices) box.add(vertex.point);
    return box;
}

// A point exactly outline_tolerance beyond an edge still counts as inside; it must lie farther out
// to be reported.
bool lies_outside(const Box& box, Point point) {
    return point.x < box.min_x - outline_tolerance || point.x > box.max_x + outline_tolerance ||
           point.y < box.min_y - outline_tolerance || point.y > box.max_y + outline_tolerance;
}

// Unit vector for an angle in degrees, counter-clockwise from the x axis with y pointing up.
Point direction_of(std::int32_t angle) {
    std::int32_t degrees = angle % 360;
    // The remainder keeps the sign of the angle in C++, so -90 stays -90 and becomes 270 here,
    // giving (0, -1); 450 becomes 90.
    if (degrees < 0) degrees += 360;
    // Quarter turns are given exactly. cos and sin of a rounded pi leave tiny remainders instead
    // of 0, which would tilt axis-parallel edges slightly.
    switch (degrees) {
        case 0: return {1, 0};
        case 90: return {0, 1};
        case 180: return {-1, 0};
        case 270: return {0, -1};
        default: break;
    }
    const double radians = degrees * std::numbers::pi / 180;
    return {std::cos(radians), std::sin(radians)};
}

namespace {

Point along(Point origin, Point direction, double distance) {
    return {origin.x + direction.x * distance, origin.y + direction.y * distance};
}

// Turns a direction by 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
Point left_of(Point direction) { return {-direction.y, direction.x}; }

// Moves a along u and b along v, so corners can be written in the feature's own axes whatever its
// angle.
Point offset(Point origin, Point u, double a, Point v, double b) {
    return along(along(origin, u, a), v, b);
}

}  // namespace

// The position is the slot's centre, size_x its length along the angle and size_y its width. The
// corners go round in order, so they can be joined as a polygon. A slot of 40 by 10 at (100, 50)
// with angle 0 gives (80, 45), (120, 45), (120, 55), (80, 55).
std::array<Point, 4> slot_corners(const Feature& slot) {
    const Point u = direction_of(slot.angle);
    const Point v = left_of(u);
    const double half_length = slot.size_x / 2;
    const double half_width = slot.size_y / 2;
    const Point c = slot.position;
    return {offset(c, u, -half_length, v, -half_width), offset(c, u, half_length, v, -half_width),
            offset(c, u, half_length, v, half_width), offset(c, u, -half_length, v, half_width)};
}

// Unlike a slot, the body starts at the position and runs size_x deep along the angle, with size_y
// as the diameter. Entry (0, 100), angle 0, depth 30 and diameter 8 give x 0 to 30 and y 96 to
// 104.
HorizontalDrillMarker horizontal_drill_marker(const Feature& drill, double arrow_size) {
    const Point u = direction_of(drill.angle);
    const Point v = left_of(u);
    const double depth = drill.size_x;
    const double radius = drill.size_y / 2;
    const Point entry = drill.position;
    HorizontalDrillMarker marker;
    marker.body = {offset(entry, u, 0, v, -radius), offset(entry, u, depth, v, -radius),
                   offset(entry, u, depth, v, radius), offset(entry, u, 0, v, radius)};
    // The tip is the entry point and the base lies behind it, against the drilling direction. With
    // size 10, the example above gives (0, 100), (-10, 95), (-10, 105).
    marker.arrow = {entry, offset(entry, u, -arrow_size, v, -arrow_size / 2),
                    offset(entry, u, -arrow_size, v, arrow_size / 2)};
    return marker;
}

// Points that decide whether a feature stays within a box. A feature with a problem yields none,
// so a caller that tests the points finds nothing outside.
std::vector<Point> feature_extent(const Feature& feature) {
    if (!feature.problem.empty()) return {};
    switch (feature.kind) {
        case FeatureKind::vertical_drill: {
            const Point c = feature.position;
            const double r = feature.size_x / 2;
            // The four extreme points of the circle suffice, because the box has sides parallel to
            // the axes. Here size_x is the diameter.
            return {{c.x - r, c.y}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x, c.y + r}};
        }
        case FeatureKind::horizontal_drill: {
            // Only the body counts: the arrow lies in front of the entry and is no part of the
            // hole, so its size is given as 0.
            const auto body = horizontal_drill_marker(feature, 0).body;
            return {body.begin(), body.end()};
        }
        case FeatureKind::slot: {
            const auto corners = slot_corners(feature);
            return {corners.begin(), corners.end()};
        }
    }
    return {};
}

namespace {

// Adding 0 turns a written "-0" into 0: a reader of the findings gains
// nothing from the sign of zero.
std::string shown(double value) { return number_text(value + 0.0); }

// Built by appending: GCC 12 reports a false -Wrestrict for a literal
// followed by "+ temporary string".
std::string point_text(Point point) {
    std::string text = "(";
    text += shown(point.x);
    text += ", ";
    text += shown(point.y);
    text += ")";
    return text;
}

std::string box_text(const Box& box) {
    std::string text = "the outline box x ";
    text += shown(box.min_x);
    text += " to ";
    text += shown(box.max_x);
    text += ", y ";
    text += shown(box.min_y);
    text += " to ";
    text += shown(box.max_y);
    return text;
}

std::string feature_label(const FaceView& face, const Feature& feature) {
    return face_label(face) + " " + element_name(feature.kind) + " '" + feature.name + "'";
}

// Unreadable Value texts and vertices beyond the box, one text each per path.
void check_path(const std::string& label, const VertexPath& path, const Box* outline_box,
                std::vector<std::string>& flags) {
    if (!path.unreadable.empty()) {
        flags.push_back(label + ": " + integer_text(static_cast<std::int64_t>(path.unreadable.size())) +
                        " Vertex Value(s) give no position, the first is '" + path.unreadable.front() + "'");
    }
    // Without a box only the unreadable values above can be reported.
    if (outline_box == nullptr) return;
    std::size_t outside = 0;
    const PathVertex* first = nullptr;
    for (const PathVertex& vertex : path.vertices) {
        if (!lies_outside(*outline_box, vertex.point)) continue;
        if (first == nullptr) first = &vertex;
        ++outside;
    }
    if (first != nullptr) {
        flags.push_back(label + ": " + integer_text(static_cast<std::int64_t>(outside)) +
                        " vertex(es) outside " + box_text(*outline_box) + ", the first at " +
                        point_text(first->point));
    }
}

// Flags one face. Without an outline position the box stays null, which turns off the position
// tests while unreadable vertices and feature problems are still flagged.
void check_face(const FaceView& face, std::vector<std::string>& flags) {
    const std::string label = face_label(face);
    std::optional<Box> outline_box;
    if (face.outline && !face.outline->vertices.empty()) {
        outline_box = box_of(face.outline->vertices);
    } else {
        flags.push_back(label + ": no OutLine position, so nothing on this face can be checked");
    }
    const Box* box = outline_box ? &*outline_box : nullptr;
    auto check_optional = [&](const std::optional<VertexPath>& path, const char* name) {
        if (path) check_path(label + " " + name, *path, box, flags);
    };
    // The outline goes through the same check, but its own vertices made the box, so only its
    // unreadable values can raise a flag.
    check_optional(face.outline, "OutLine");
    check_optional(face.cutting_outline, "CuttingOutLine");
    check_optional(face.pl_outline, "PLOutLine");
    check_optional(face.cutting_pl_outline, "CuttingPLOutLine");
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        check_path(label + " PLInnerLine " + integer_text(static_cast<std::int64_t>(i + 1)),
                   face.inner_lines[i], box, flags);
    }
    for (const Feature& feature : face.features) {
        if (!feature.problem.empty()) {
            flags.push_back(feature_label(face, feature) + ": " + feature.problem);
            continue;
        }
        if (box == nullptr) continue;
        const std::vector<Point> extent = feature_extent(feature);
        // One point beyond the tolerance is enough. A hole of diameter 10 centred 2 inside an edge
        // reaches 3 past it and is flagged if the tolerance is below 3, although its centre is
        // inside.
        const bool outside = std::any_of(extent.begin(), extent.end(),
                                         [&](Point point) { return lies_outside(*box, point); });
        if (outside) {
            flags.push_back(feature_label(face, feature) + " at " + point_text(feature.position) +
                            " reaches outside " + box_text(*box));
        }
    }
}

}  // namespace

// An empty result means that nothing was flagged; a panel without faces gets exactly one flag.
std::vector<std::string> panel_flags(const PanelView& panel) {
    std::vector<std::string> flags;
    if (panel.faces.empty()) flags.emplace_back("no PanelFace");
    for (const FaceView& face : panel.faces) check_face(face, flags);
    return flags;
}

}  // namespace dravel::view
