#include "mirelda_to_sontrak/panel_face.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/contour.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/nearest_point.h"
#include "util/output_text.h"
#include "util/values.h"

namespace dravel {
namespace {

using namespace std::string_view_literals;

// Every line after the first starts on a line of its own.
void start_line(std::string& out, std::string_view text) {
    out += '\n';
    out += text;
}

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
    char* end = write_number_text(text, vertex.x);
    *end++ = ' ';
    end = write_number_text(end, vertex.y);
    end = put(end, " 0\" FB=\"");
    out.append(text, end);
    append_escaped(out, vertex.edge_text);
    out += "\" />"sv;
}

bool is_negative(const Contour& contour) {
    return contour.size() >= 3 && signed_area(contour) < 0;
}

// Inner lines are written closed and running against the outline.
void append_inner_line(std::string& out, const Contour& inner_line, std::optional<double> depth,
                       bool outline_negative) {
    Contour points = inner_line;
    const Point first = points.front();
    const Point last = points.back();
    if (std::fabs(first.x - last.x) > 0.01 || std::fabs(first.y - last.y) > 0.01) {
        points.push_back(first);
    }
    if ((signed_area(points) < 0) == outline_negative) std::reverse(points.begin(), points.end());
    // Short closed lines are straight runs; long ones are sampled curves.
    const std::string_view line_type = points.size() >= 9 ? "0" : "1";

    if (depth && *depth > 0.01) {
        start_line(out, "      <PLInnerLine");
        append_attribute(out, "Name", "开槽");
        append_number_attribute(out, "Depth", round3(*depth));
        out += '>';
    } else {
        start_line(out, "      <PLInnerLine>");
    }
    for (const Point& point : points) append_typed_vertex(out, line_type, point);
    start_line(out, "      </PLInnerLine>");
}

// Name, position and angle, which every drill line starts with.
void start_drill_line(std::string& out, std::string_view element, const DrillRecord& drill) {
    start_line(out, "      <");
    out += element;
    append_escaped_attribute(out, "Name", drill.name);
    append_number_attribute(out, "Pos_x", drill.x);
    append_number_attribute(out, "Pos_y", drill.y);
    append_attribute(out, "Angle", integer_text(direction_angle(drill.dx, drill.dy, drill.dz)));
}

void append_vertical_drill(std::string& out, const DrillRecord& drill) {
    start_drill_line(out, "VerticalDrill", drill);
    append_number_attribute(out, "Size_x", drill.diameter);
    append_number_attribute(out, "Size_y", drill.diameter);
    append_number_attribute(out, "Depth", drill.depth);
    out += " />"sv;
}

// An edge drill goes `depth` into the edge at height z.
void append_horizontal_drill(std::string& out, const DrillRecord& drill) {
    start_drill_line(out, "HorizontalDrill", drill);
    append_number_attribute(out, "Size_x", drill.depth);
    append_number_attribute(out, "Size_y", drill.diameter);
    append_number_attribute(out, "Size_z", drill.diameter);
    append_number_attribute(out, "Depth", drill.z);
    out += " />"sv;
}

void append_slot(std::string& out, const SlotRecord& slot) {
    start_line(out, "      <Slot");
    append_escaped_attribute(out, "Name", slot.name);
    append_number_attribute(out, "Pos_x", slot.x);
    append_number_attribute(out, "Pos_y", slot.y);
    append_attribute(out, "Angle", integer_text(slot.angle));
    append_number_attribute(out, "Size_x", slot.length);
    append_number_attribute(out, "Size_y", slot.width);
    append_number_attribute(out, "Depth", slot.depth);
    out += " />"sv;
}

}  // namespace

void append_panel_face(std::string& out, std::int32_t face_index, std::string_view barcode,
                       const FaceFeatures& features, const Contour& outline,
                       const std::vector<OutlineVertex>& outline_vertices,
                       const Contour& cutting_outline) {
    // Through contours join the outlines; without any the outlines are
    // written as they are, without copies.
    const std::span<const Contour> holes = features.through_contours;
    Contour bridged_outline;
    Contour bridged_cutting;
    std::vector<OutlineVertex> bridged_vertices;
    if (!holes.empty()) {
        bridged_outline = bridge_holes(outline, holes);
        bridged_cutting = bridge_holes(cutting_outline, holes);
        bridged_vertices = bridge_hole_vertices(outline_vertices, holes);
    }
    const Contour& outline_path = holes.empty() ? outline : bridged_outline;
    const Contour& cutting_path = holes.empty() ? cutting_outline : bridged_cutting;
    const std::vector<OutlineVertex>& vertex_path = holes.empty() ? outline_vertices : bridged_vertices;

    out += "    <PanelFace"sv;
    append_attribute(out, "Index", integer_text(face_index));
    append_escaped_attribute(out, "Barcode", barcode);
    out += '>';

    if (!outline_path.empty()) {
        start_line(out, "      <OutLine>");
        for (const Point& point : outline_path) append_plain_vertex(out, point);
        start_line(out, "      </OutLine>");
        start_line(out, "      <CuttingOutLine>");
        for (const Point& point : cutting_path) append_plain_vertex(out, point);
        start_line(out, "      </CuttingOutLine>");
        if (!vertex_path.empty()) {
            start_line(out, "      <PLOutLine>");
            for (const OutlineVertex& vertex : vertex_path) append_full_vertex(out, vertex);
            start_line(out, "      </PLOutLine>");
            start_line(out, "      <CuttingPLOutLine>");
            // Each vertex takes the position of the nearest cutting point; a
            // vertex keeps its own when there is none.
            const NearestPointIndex cutting_points(cutting_path);
            for (const OutlineVertex& vertex : vertex_path) {
                const Point position =
                    cutting_path.empty() ? Point{vertex.x, vertex.y}
                                         : cutting_path[cutting_points.nearest(vertex.x, vertex.y)];
                append_typed_vertex(out, vertex.line_type, position);
            }
            start_line(out, "      </CuttingPLOutLine>");
        }
    }

    const bool outline_negative = is_negative(outline);
    for (std::size_t i = 0; i < features.inner_lines.size(); ++i) {
        if (features.inner_lines[i].size() < 3) continue;
        std::optional<double> depth;
        if (i < features.inner_line_depths.size()) depth = features.inner_line_depths[i];
        append_inner_line(out, features.inner_lines[i], depth, outline_negative);
    }

    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == "1") append_vertical_drill(out, drill);
    }
    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == "0") append_horizontal_drill(out, drill);
    }
    for (const SlotRecord& slot : features.slots) append_slot(out, slot);

    start_line(out, "    </PanelFace>");
}

std::string write_panel_face(std::int32_t face_index, std::string_view barcode,
                             const FaceFeatures& features, const Contour& outline,
                             const std::vector<OutlineVertex>& outline_vertices,
                             const Contour& cutting_outline) {
    std::string text;
    append_panel_face(text, face_index, barcode, features, outline, outline_vertices,
                      cutting_outline);
    return text;
}

}  // namespace dravel
