#include "mirelda_to_sontrak/panel_face.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/contour.h"
#include "geometry/nearest_point.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "util/tag_writer.h"
#include "util/values.h"

namespace dravel {
namespace {

using namespace std::string_view_literals;

char* put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// ` Value="x y 0" />`, assembled in one piece: vertices make up most of the
// document. Every vertex is written at z 0.
constexpr std::size_t position_length = 2 * max_number_text_length + 24;
void append_position_and_end(std::string& out, double x, double y) {
    char text[position_length];
    char* end = put(text, " Value=\"");
    end = write_number_text(end, x);
    *end++ = ' ';
    end = write_number_text(end, y);
    end = put(end, " 0\" />");
    out.append(text, end);
}

void append_plain_vertex(std::string& out, const Point& point) {
    out += "\n        <Vertex"sv;
    append_position_and_end(out, point.x, point.y);
}

void append_typed_vertex(std::string& out, std::string_view line_type, const Point& point) {
    out += "\n        <Vertex LineType=\""sv;
    append_escaped(out, line_type);
    out += '"';
    append_position_and_end(out, point.x, point.y);
}

void append_full_vertex(std::string& out, const OutlineVertex& vertex) {
    out += "\n        <Vertex LineType=\""sv;
    append_escaped(out, vertex.line_type);
    out += "\" Value=\""sv;
    char text[position_length];
    char* end = write_number_text(text, vertex.point.x);
    *end++ = ' ';
    end = write_number_text(end, vertex.point.y);
    end = put(end, " 0\" FB=\"");
    out.append(text, end);
    append_escaped(out, vertex.edge_text);
    out += "\" />"sv;
}

// Inner lines are written closed and running against the outline.
void write_inner_line(TagWriter& tags, const Contour& inner_line, std::optional<double> depth,
                      bool outline_negative) {
    Contour points = inner_line;
    const Point first = points.front();
    const Point last = points.back();
    if (apart_in_some_axis(first, last)) points.push_back(first);
    if ((signed_area(points) < 0) == outline_negative) std::reverse(points.begin(), points.end());
    // Short closed lines are straight runs; long ones are sampled curves.
    const std::string_view line_type = points.size() >= 9 ? "0" : "1";

    if (depth && *depth > 0.01) {
        tags.open(6, "PLInnerLine").plain("Name", "开槽").number("Depth", round3(*depth)).raw(">");
    } else {
        tags.line(6, "<PLInnerLine>");
    }
    for (const Point& point : points) append_typed_vertex(tags.out(), line_type, point);
    tags.line(6, "</PLInnerLine>");
}

// Name, position and angle, which every drill line starts with.
TagWriter& start_drill(TagWriter& tags, std::string_view element, const DrillRecord& drill) {
    return tags.open(6, element)
        .attr("Name", drill.name)
        .number("Pos_x", drill.x)
        .number("Pos_y", drill.y)
        .integer("Angle", direction_angle(drill.dx, drill.dy, drill.dz));
}

void write_vertical_drill(TagWriter& tags, const DrillRecord& drill) {
    start_drill(tags, "VerticalDrill", drill)
        .number("Size_x", drill.diameter)
        .number("Size_y", drill.diameter)
        .number("Depth", drill.depth)
        .raw(" />");
}

// An edge drill goes `depth` into the edge at height z.
void write_horizontal_drill(TagWriter& tags, const DrillRecord& drill) {
    start_drill(tags, "HorizontalDrill", drill)
        .number("Size_x", drill.depth)
        .number("Size_y", drill.diameter)
        .number("Size_z", drill.diameter)
        .number("Depth", drill.z)
        .raw(" />");
}

void write_slot(TagWriter& tags, const SlotRecord& slot) {
    tags.open(6, "Slot")
        .attr("Name", slot.name)
        .number("Pos_x", slot.x)
        .number("Pos_y", slot.y)
        .integer("Angle", slot.angle)
        .number("Size_x", slot.length)
        .number("Size_y", slot.width)
        .number("Depth", slot.depth)
        .raw(" />");
}

// The four outlines: as drawn and as cut, plain and with edge texts. Through
// contours join the outlines; without any the outlines are written as they
// are, without copies.
void write_outlines(TagWriter& tags, const FaceFeatures& features, const Contour& outline,
                    const Outline& outline_vertices, const Contour& cutting_outline) {
    const std::span<const Contour> holes = features.through_contours;
    Contour bridged_outline;
    Contour bridged_cutting;
    Outline bridged_vertices;
    if (!holes.empty()) {
        bridged_outline = bridge_holes(outline, holes);
        bridged_cutting = bridge_holes(cutting_outline, holes);
        bridged_vertices = bridge_hole_vertices(outline_vertices, holes);
    }
    const Contour& outline_path = holes.empty() ? outline : bridged_outline;
    const Contour& cutting_path = holes.empty() ? cutting_outline : bridged_cutting;
    const Outline& vertex_path = holes.empty() ? outline_vertices : bridged_vertices;
    if (outline_path.empty()) return;

    std::string& out = tags.out();
    tags.line(6, "<OutLine>");
    for (const Point& point : outline_path) append_plain_vertex(out, point);
    tags.line(6, "</OutLine>");
    tags.line(6, "<CuttingOutLine>");
    for (const Point& point : cutting_path) append_plain_vertex(out, point);
    tags.line(6, "</CuttingOutLine>");
    if (vertex_path.empty()) return;
    tags.line(6, "<PLOutLine>");
    for (const OutlineVertex& vertex : vertex_path) append_full_vertex(out, vertex);
    tags.line(6, "</PLOutLine>");
    tags.line(6, "<CuttingPLOutLine>");
    // Each vertex takes the position of the nearest cutting point; a vertex
    // keeps its own when there is none.
    const NearestPointIndex cutting_points(cutting_path);
    for (const OutlineVertex& vertex : vertex_path) {
        const Point position =
            cutting_path.empty()
                ? vertex.point
                : cutting_path[cutting_points.nearest(vertex.point.x, vertex.point.y)];
        append_typed_vertex(out, vertex.line_type, position);
    }
    tags.line(6, "</CuttingPLOutLine>");
}

// Inner lines, then vertical drills, horizontal drills and slots.
void write_machining(TagWriter& tags, const FaceFeatures& features, bool outline_negative) {
    for (std::size_t i = 0; i < features.inner_lines.size(); ++i) {
        if (features.inner_lines[i].size() < 3) continue;
        std::optional<double> depth;
        if (i < features.inner_line_depths.size()) depth = features.inner_line_depths[i];
        write_inner_line(tags, features.inner_lines[i], depth, outline_negative);
    }
    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == DrillDirection::vertical) write_vertical_drill(tags, drill);
    }
    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == DrillDirection::horizontal) write_horizontal_drill(tags, drill);
    }
    for (const SlotRecord& slot : features.slots) write_slot(tags, slot);
}

}  // namespace

void append_panel_face(TagWriter& tags, Face face, std::string_view barcode,
                       const FaceFeatures& features, const Outline& outline,
                       const Contour& cutting_outline) {
    const Contour points = outline_points(outline);
    tags.open(4, "PanelFace").integer("Index", face_index(face)).attr("Barcode", barcode).raw(">");
    write_outlines(tags, features, points, outline, cutting_outline);
    write_machining(tags, features, is_negative(points));
    tags.line(4, "</PanelFace>");
}

std::string write_panel_face(Face face, std::string_view barcode, const FaceFeatures& features,
                             const Outline& outline, const Contour& cutting_outline) {
    std::string text;
    TagWriter tags(text);
    append_panel_face(tags, face, barcode, features, outline, cutting_outline);
    return text;
}

}  // namespace dravel
