#include "produced_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "util/values.h"

namespace dravel::findings {
namespace {

bool is_value_break(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// An attribute value as the reader gives back what the writer escaped: the
// writer leaves tabs and line breaks as they are, and the reader turns each
// (a CR LF pair as one) into a space. Into `read`, whose room serves again:
// most values are a digit or two, or a name, and a vertex has two of them.
void assign_as_read(std::string& read, std::string_view written) {
    if (std::none_of(written.begin(), written.end(), is_value_break)) {
        read.assign(written);
        return;
    }
    read.clear();
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (c == '\r' && i + 1 < written.size() && written[i + 1] == '\n') ++i;
        read += is_value_break(c) ? ' ' : c;
    }
}

std::string as_read(std::string_view written) {
    std::string read;
    assign_as_read(read, written);
    return read;
}

// The value that the written text of a finite number reads as: the writer
// gives the shortest digits that read back as the same value, which the
// number rules read exactly wherever digits are plain; at the far ends of
// the range the text itself is read, as reading the document would.
std::optional<double> read_text_back(double value) {
    const std::optional<double> read = parse_number(number_text(value));
    if (!read || !std::isfinite(*read)) return std::nullopt;
    return read;
}

inline std::optional<double> read_back(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude == 0 || (magnitude >= 1e-300 && magnitude < 1e300)) return value;
    if (!std::isfinite(value)) return std::nullopt;
    return read_text_back(value);
}

void add_vertex(VertexPath& path, Point point, std::string_view line_type,
                std::string_view edge_text) {
    const std::optional<double> x = read_back(point.x);
    const std::optional<double> y = read_back(point.y);
    if (!x || !y) {
        path.unreadable.push_back(number_text(point.x) + ' ' + number_text(point.y) + " 0");
        return;
    }
    PathVertex& added = path.vertices.emplace_back();
    added.point = Point{*x, *y};
    if (!line_type.empty()) assign_as_read(added.line_type, line_type);
    if (!edge_text.empty()) assign_as_read(added.edge_text, edge_text);
}

VertexPath plain_path(const Contour& points) {
    VertexPath path;
    path.vertices.reserve(points.size());
    for (const Point& point : points) add_vertex(path, point, {}, {});
    return path;
}

void add_attribute(std::vector<AttributeText>& attributes, std::string_view name,
                   std::string value) {
    AttributeText& added = attributes.emplace_back();
    added.name.assign(name);
    added.value = std::move(value);
}

// One number of a feature, as read_feature reads its attribute: the first
// problem wins.
void add_measure(Feature& feature, std::string_view name, double written, bool must_not_be_negative,
                 double& target) {
    std::string text = number_text(written);
    if (feature.problem.empty()) {
        if (const std::optional<double> value = read_back(written); !value) {
            feature.problem = not_finite_problem(name, text);
        } else if (must_not_be_negative && *value < 0) {
            feature.problem = negative_problem(name, text);
        } else {
            target = *value;
        }
    }
    add_attribute(feature.attributes, name, std::move(text));
}

// The Angle as read_feature takes it, reduced to 0..359.
void take_angle(Feature& feature, std::int32_t angle) {
    if (!feature.problem.empty()) return;
    feature.angle = angle % 360;
    if (feature.angle < 0) feature.angle += 360;
}

Feature start_feature(FeatureKind kind, std::string_view name) {
    Feature feature;
    feature.kind = kind;
    feature.name = as_read(name);
    feature.attributes.reserve(8);
    add_attribute(feature.attributes, "Name", feature.name);
    return feature;
}

// The attributes in the order the drill and slot lines are written; the
// numbers taken in the order read_feature reads them.
Feature vertical_drill(const DrillRecord& drill) {
    Feature feature = start_feature(FeatureKind::vertical_drill, drill.name);
    add_measure(feature, "Pos_x", drill.x, false, feature.position.x);
    add_measure(feature, "Pos_y", drill.y, false, feature.position.y);
    add_attribute(feature.attributes, "Angle",
                  integer_text(direction_angle(drill.dx, drill.dy, drill.dz)));
    add_measure(feature, "Size_x", drill.diameter, true, feature.size_x);
    // Size_y repeats the diameter; the circle needs only one.
    feature.size_y = feature.size_x;
    add_attribute(feature.attributes, "Size_y", number_text(drill.diameter));
    add_attribute(feature.attributes, "Depth", number_text(drill.depth));
    return feature;
}

Feature horizontal_drill(const DrillRecord& drill) {
    Feature feature = start_feature(FeatureKind::horizontal_drill, drill.name);
    add_measure(feature, "Pos_x", drill.x, false, feature.position.x);
    add_measure(feature, "Pos_y", drill.y, false, feature.position.y);
    const std::int32_t angle = direction_angle(drill.dx, drill.dy, drill.dz);
    add_attribute(feature.attributes, "Angle", integer_text(angle));
    add_measure(feature, "Size_x", drill.depth, true, feature.size_x);
    add_measure(feature, "Size_y", drill.diameter, true, feature.size_y);
    take_angle(feature, angle);
    add_attribute(feature.attributes, "Size_z", number_text(drill.diameter));
    add_attribute(feature.attributes, "Depth", number_text(drill.z));
    return feature;
}

Feature slot(const SlotRecord& slot) {
    Feature feature = start_feature(FeatureKind::slot, slot.name);
    add_measure(feature, "Pos_x", slot.x, false, feature.position.x);
    add_measure(feature, "Pos_y", slot.y, false, feature.position.y);
    add_attribute(feature.attributes, "Angle", integer_text(slot.angle));
    add_measure(feature, "Size_x", slot.length, true, feature.size_x);
    add_measure(feature, "Size_y", slot.width, true, feature.size_y);
    take_angle(feature, slot.angle);
    add_attribute(feature.attributes, "Depth", number_text(slot.depth));
    return feature;
}

VertexPath inner_line(const InnerLine& line) {
    VertexPath path;
    if (line.depth) {
        add_attribute(path.attributes, "Name", "开槽");
        add_attribute(path.attributes, "Depth", number_text(*line.depth));
    }
    path.vertices.reserve(line.points.size());
    for (const Point& point : line.points) add_vertex(path, point, line.line_type, {});
    return path;
}

FaceView face_view(const FaceLayout& layout) {
    FaceView face;
    face.index = integer_text(face_index(layout.face));
    face.barcode = as_read(layout.barcode);
    if (!layout.outline.empty()) {
        face.outline = plain_path(layout.outline);
        face.cutting_outline = plain_path(layout.cutting);
        if (!layout.vertices.empty()) {
            VertexPath& drawn = face.pl_outline.emplace();
            VertexPath& cut = face.cutting_pl_outline.emplace();
            drawn.vertices.reserve(layout.vertices.size());
            cut.vertices.reserve(layout.vertices.size());
            for (std::size_t i = 0; i < layout.vertices.size(); ++i) {
                const OutlineVertex& vertex = layout.vertices[i];
                add_vertex(drawn, vertex.point, vertex.line_type, vertex.edge_text);
                add_vertex(cut, layout.cutting_vertices[i], vertex.line_type, {});
            }
        }
    }
    face.inner_lines.reserve(layout.inner_lines.size());
    for (const InnerLine& line : layout.inner_lines) face.inner_lines.push_back(inner_line(line));
    face.features.reserve(layout.drills.size() + layout.slots.size());
    for (const DrillRecord& drill : layout.drills) {
        if (drill.direction == DrillDirection::vertical)
            face.features.push_back(vertical_drill(drill));
    }
    for (const DrillRecord& drill : layout.drills) {
        if (drill.direction == DrillDirection::horizontal)
            face.features.push_back(horizontal_drill(drill));
    }
    for (const SlotRecord& record : layout.slots) face.features.push_back(slot(record));
    return face;
}

}  // namespace

PanelView produced_panel(const PanelModel& panel) {
    const PlateHeader& header = panel.header;
    PanelView view;
    view.number = 1;
    view.name = as_read(header.name);
    view.barcode0 = as_read(header.barcode0);
    view.barcode1 = as_read(header.barcode1);
    view.width = number_text(header.width);
    view.depth = number_text(header.depth);
    view.thickness = number_text(header.thickness);
    view.cut_width = number_text(cut_width(header));
    view.cut_depth = number_text(cut_depth(header));
    view.fb_face = as_read(header.fbface_text);
    view.material = as_read(header.material_text);
    view.faces.reserve(panel.faces.size());
    for (const FaceLayout& face : panel.faces) view.faces.push_back(face_view(face));
    return view;
}

}  // namespace dravel::findings
