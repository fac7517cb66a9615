#include "mirelda_to_sontrak/face_layout.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "geometry/contour.h"
#include "geometry/nearest_point.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "util/values.h"

namespace dravel {
namespace {

// Inner lines are written closed and running against the outline.
InnerLine close_inner_line(Contour points, std::optional<double> depth, bool outline_negative) {
    const Point first = points.front();
    const Point last = points.back();
    if (apart_in_some_axis(first, last)) points.push_back(first);
    if ((twice_signed_area(points) < 0) == outline_negative)
        std::reverse(points.begin(), points.end());
    InnerLine line;
    // Short closed lines are straight runs; long ones are sampled curves.
    line.line_type = points.size() >= 9 ? "0" : "1";
    line.points = std::move(points);
    if (depth && *depth > 0.01) line.depth = round3(*depth);
    return line;
}

}  // namespace

FaceLayout lay_out_face(Face face, std::string barcode, FaceFeatures features,
                        const Outline& outline, const Contour& cutting) {
    FaceLayout layout;
    layout.face = face;
    layout.barcode = std::move(barcode);
    const Contour points = outline_points(outline);

    // Through contours join the outlines, so that one path cuts them all.
    const std::span<const Contour> holes = features.through_contours;
    if (holes.empty()) {
        layout.outline = points;
        layout.cutting = cutting;
        layout.vertices = outline;
    } else {
        layout.outline = bridge_holes(points, holes);
        layout.cutting = bridge_holes(cutting, holes);
        layout.vertices = bridge_hole_vertices(outline, holes);
    }

    // Each vertex takes the position of the nearest cutting point; a vertex
    // keeps its own when there is none. The cutting point of the same
    // position is mostly the nearest or close to it, so the search starts
    // there.
    const NearestPointIndex cutting_points(layout.cutting);
    layout.cutting_vertices.reserve(layout.vertices.size());
    for (std::size_t i = 0; i < layout.vertices.size(); ++i) {
        const Point point = layout.vertices[i].point;
        layout.cutting_vertices.push_back(
            layout.cutting.empty() ? point
                                   : layout.cutting[cutting_points.nearest(point.x, point.y, i)]);
    }

    const bool outline_negative = is_negative(points);
    for (std::size_t i = 0; i < features.inner_lines.size(); ++i) {
        if (features.inner_lines[i].size() < 3) continue;
        std::optional<double> depth;
        if (i < features.inner_line_depths.size()) depth = features.inner_line_depths[i];
        layout.inner_lines.push_back(
            close_inner_line(std::move(features.inner_lines[i]), depth, outline_negative));
    }
    layout.drills = std::move(features.drills);
    layout.slots = std::move(features.slots);
    return layout;
}

Outline bridge_hole_vertices(const Outline& outer, std::span<const Contour> holes) {
    if (holes.empty() || outer.empty()) {
        return outer;
    }
    Outline path = outer;
    if (apart_in_some_axis(path.front().point, path.back().point)) {
        path.push_back(path.front());
    }
    const OutlineVertex closing = path.back();

    Contour outer_points;
    outer_points.reserve(path.size());
    for (const OutlineVertex& vertex : path) {
        outer_points.push_back(vertex.point);
    }
    const bool negative = is_negative(outer_points);

    for (const Contour& hole : holes) {
        const Contour ring = orient_contour(hole, negative);
        if (ring.size() < 3) {
            continue;
        }
        const auto add_bridge_vertex = [&path](Point point) {
            path.push_back({point, "", "0", std::nullopt});
        };
        for (const Point& point : ring) {
            add_bridge_vertex(point);
        }
        add_bridge_vertex(ring.back());
        add_bridge_vertex(ring.front());
        path.push_back(closing);
    }
    return path;
}

}  // namespace dravel
