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
#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/values.h"

namespace dravel {
namespace {

// Every vertex is written at z 0.
std::string position_text(double x, double y) {
    return number_text(x) + " " + number_text(y) + " 0";
}


std::string plain_vertex_line(const Point& point) {
    std::string line = "        <Vertex";
    append_attribute(line, "Value", position_text(point.x, point.y));
    return line + " />";
}

std::string full_vertex_line(const OutlineVertex& vertex) {
    std::string line = "        <Vertex";
    append_attribute(line, "LineType", escape_attr(vertex.line_type));
    append_attribute(line, "Value", position_text(vertex.x, vertex.y));
    append_attribute(line, "FB", escape_attr(vertex.edge_text));
    return line + " />";
}

std::string typed_vertex_line(std::string_view line_type, const Point& point) {
    std::string line = "        <Vertex";
    append_attribute(line, "LineType", escape_attr(line_type));
    append_attribute(line, "Value", position_text(point.x, point.y));
    return line + " />";
}

double squared_distance(const Point& a, double x, double y) {
    const double dx = a.x - x;
    const double dy = a.y - y;
    return dx * dx + dy * dy;
}

// The cutting point nearest to (x, y); the earlier one on a tie. A distance
// that is not a number counts as farther than any other. Without cutting
// points the vertex keeps its own position.
Point nearest_cutting_point(const Contour& cutting_path, double x, double y) {
    if (cutting_path.empty()) return Point{x, y};
    std::size_t best = 0;
    double best_distance = squared_distance(cutting_path[0], x, y);
    for (std::size_t i = 1; i < cutting_path.size(); ++i) {
        const double distance = squared_distance(cutting_path[i], x, y);
        if (distance < best_distance || (std::isnan(best_distance) && !std::isnan(distance))) {
            best = i;
            best_distance = distance;
        }
    }
    return cutting_path[best];
}

bool is_negative(const Contour& contour) {
    return contour.size() >= 3 && signed_area(contour) < 0;
}

// Inner lines are written closed and running against the outline.
void append_inner_line(std::vector<std::string>& lines, const Contour& inner_line,
                       std::optional<double> depth, bool outline_negative) {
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
        std::string start = "      <PLInnerLine";
        append_attribute(start, "Name", "开槽");
        append_attribute(start, "Depth", number_text(round3(*depth)));
        lines.push_back(start + ">");
    } else {
        lines.push_back("      <PLInnerLine>");
    }
    for (const Point& point : points) lines.push_back(typed_vertex_line(line_type, point));
    lines.push_back("      </PLInnerLine>");
}

// Name, position and angle, which every drill line starts with.
std::string drill_line_start(std::string_view element, const DrillRecord& drill) {
    std::string line = "      <";
    line += element;
    append_attribute(line, "Name", escape_attr(drill.name));
    append_attribute(line, "Pos_x", number_text(drill.x));
    append_attribute(line, "Pos_y", number_text(drill.y));
    append_attribute(line, "Angle", integer_text(direction_angle(drill.dx, drill.dy, drill.dz)));
    return line;
}

std::string vertical_drill_line(const DrillRecord& drill) {
    std::string line = drill_line_start("VerticalDrill", drill);
    append_attribute(line, "Size_x", number_text(drill.diameter));
    append_attribute(line, "Size_y", number_text(drill.diameter));
    append_attribute(line, "Depth", number_text(drill.depth));
    return line + " />";
}

// An edge drill goes `depth` into the edge at height z.
std::string horizontal_drill_line(const DrillRecord& drill) {
    std::string line = drill_line_start("HorizontalDrill", drill);
    append_attribute(line, "Size_x", number_text(drill.depth));
    append_attribute(line, "Size_y", number_text(drill.diameter));
    append_attribute(line, "Size_z", number_text(drill.diameter));
    append_attribute(line, "Depth", number_text(drill.z));
    return line + " />";
}

std::string slot_line(const SlotRecord& slot) {
    std::string line = "      <Slot";
    append_attribute(line, "Name", escape_attr(slot.name));
    append_attribute(line, "Pos_x", number_text(slot.x));
    append_attribute(line, "Pos_y", number_text(slot.y));
    append_attribute(line, "Angle", integer_text(slot.angle));
    append_attribute(line, "Size_x", number_text(slot.length));
    append_attribute(line, "Size_y", number_text(slot.width));
    append_attribute(line, "Depth", number_text(slot.depth));
    return line + " />";
}

}  // namespace

std::string write_panel_face(std::int32_t face_index, std::string_view barcode,
                             const FaceFeatures& features, const Contour& outline,
                             const std::vector<OutlineVertex>& outline_vertices,
                             const Contour& cutting_outline) {
    const std::span<const Contour> holes = features.through_contours;
    const Contour outline_path = bridge_holes(outline, holes);
    const Contour cutting_path = bridge_holes(cutting_outline, holes);
    const std::vector<OutlineVertex> vertex_path = bridge_hole_vertices(outline_vertices, holes);

    std::vector<std::string> lines;
    std::string start = "    <PanelFace";
    append_attribute(start, "Index", integer_text(face_index));
    append_attribute(start, "Barcode", escape_attr(barcode));
    lines.push_back(start + ">");

    if (!outline_path.empty()) {
        lines.push_back("      <OutLine>");
        for (const Point& point : outline_path) lines.push_back(plain_vertex_line(point));
        lines.push_back("      </OutLine>");
        lines.push_back("      <CuttingOutLine>");
        for (const Point& point : cutting_path) lines.push_back(plain_vertex_line(point));
        lines.push_back("      </CuttingOutLine>");
        if (!vertex_path.empty()) {
            lines.push_back("      <PLOutLine>");
            for (const OutlineVertex& vertex : vertex_path) {
                lines.push_back(full_vertex_line(vertex));
            }
            lines.push_back("      </PLOutLine>");
            lines.push_back("      <CuttingPLOutLine>");
            for (const OutlineVertex& vertex : vertex_path) {
                lines.push_back(typed_vertex_line(
                    vertex.line_type, nearest_cutting_point(cutting_path, vertex.x, vertex.y)));
            }
            lines.push_back("      </CuttingPLOutLine>");
        }
    }

    const bool outline_negative = is_negative(outline);
    for (std::size_t i = 0; i < features.inner_lines.size(); ++i) {
        if (features.inner_lines[i].size() < 3) continue;
        std::optional<double> depth;
        if (i < features.inner_line_depths.size()) depth = features.inner_line_depths[i];
        append_inner_line(lines, features.inner_lines[i], depth, outline_negative);
    }

    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == "1") lines.push_back(vertical_drill_line(drill));
    }
    for (const DrillRecord& drill : features.drills) {
        if (drill.direction == "0") lines.push_back(horizontal_drill_line(drill));
    }
    for (const SlotRecord& slot : features.slots) lines.push_back(slot_line(slot));

    lines.push_back("    </PanelFace>");
    return join_lines(lines);
}

}  // namespace dravel
