#include "sontrak_model/produced_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle.h"
#include "base/output_text.h"
#include "base/text_rules.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "sontrak_model/read_panels.h"
#include "util/values.h"

namespace dravel {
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

// Whether the written text of `value` reads as `value` itself without
// reading it: every value but those at the far ends of the range.
inline bool reads_as_itself(double value) {
    const double magnitude = std::fabs(value);
    return magnitude == 0 || (magnitude >= 1e-300 && magnitude < 1e300);
}

inline std::optional<double> read_back(double value) {
    if (reads_as_itself(value)) return value;
    if (!std::isfinite(value)) return std::nullopt;
    return read_text_back(value);
}

// A vertex at the far ends of the range or beyond, kept out of the loops
// over a path's vertices: its text is read back, and one that does not read
// goes with the unreadable Value texts.
[[gnu::noinline]] PathVertex* add_odd_position(VertexPath& path, Point point) {
    const std::optional<double> x = read_back(point.x);
    const std::optional<double> y = read_back(point.y);
    if (!x || !y) {
        path.unreadable.push_back(
            {path.vertices.size(), number_text(point.x) + ' ' + number_text(point.y) + " 0"});
        return nullptr;
    }
    PathVertex& added = path.vertices.emplace_back();
    added.point = Point{*x, *y};
    return &added;
}

// The vertex added at `point`, or nothing where its position does not read.
inline PathVertex* add_position(VertexPath& path, Point point) {
    if (!reads_as_itself(point.x) || !reads_as_itself(point.y))
        return add_odd_position(path, point);
    PathVertex& added = path.vertices.emplace_back();
    added.point = point;
    return &added;
}

// The vertices of a path that carry line types and edge texts. Neighbouring
// vertices mostly carry the same texts, which are then read only once.
class TextPath {
public:
    explicit TextPath(VertexPath& path, std::size_t size) : path_(path) {
        path_.vertices.reserve(size);
    }

    void add(Point point, std::string_view line_type, std::string_view edge_text) {
        PathVertex* added = add_position(path_, point);
        if (added == nullptr) return;
        // The vertex added before, whose texts were written as last_*_.
        const PathVertex* before = added == path_.vertices.data() ? nullptr : added - 1;
        take(added->line_type, line_type, before ? &before->line_type : nullptr, last_line_type_);
        take(added->edge_text, edge_text, before ? &before->edge_text : nullptr, last_edge_text_);
        last_line_type_ = line_type;
        last_edge_text_ = edge_text;
    }

private:
    static void take(std::string& read, std::string_view written, const std::string* before,
                     std::string_view before_written) {
        if (written.empty()) return;
        if (before != nullptr && written == before_written)
            read = *before;
        else
            assign_as_read(read, written);
    }

    VertexPath& path_;
    std::string_view last_line_type_;
    std::string_view last_edge_text_;
};

VertexPath plain_path(const Contour& points) {
    VertexPath path;
    path.vertices.reserve(points.size());
    for (const Point& point : points) add_position(path, point);
    return path;
}

AttributeText& add_attribute(std::vector<AttributeText>& attributes, std::string_view name) {
    AttributeText& added = attributes.emplace_back();
    added.name.assign(name);
    return added;
}

void add_attribute(std::vector<AttributeText>& attributes, std::string_view name,
                   std::string_view value) {
    add_attribute(attributes, name).value.assign(value);
}

// A number attribute, its text formatted straight into the attribute.
const std::string& add_number(std::vector<AttributeText>& attributes, std::string_view name,
                              double value) {
    char text[max_number_text_length];
    std::string& added = add_attribute(attributes, name).value;
    added.assign(text, write_number_text(text, value));
    return added;
}

void add_integer(std::vector<AttributeText>& attributes, std::string_view name,
                 std::int32_t value) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    add_attribute(attributes, name).value.assign(text, written.ptr);
}

// One number of a feature, as read_feature reads its attribute: the first
// problem wins.
void add_measure(Feature& feature, std::string_view name, double written, bool must_not_be_negative,
                 double& target) {
    const std::string& text = add_number(feature.attributes, name, written);
    if (!feature.problem.empty()) return;
    if (const std::optional<double> value = read_back(written); !value) {
        feature.problem = not_finite_problem(name, text);
    } else if (must_not_be_negative && *value < 0) {
        feature.problem = negative_problem(name, text);
    } else {
        target = *value;
    }
}

// The Angle as read_feature takes it, reduced to 0..359.
void take_angle(Feature& feature, std::int32_t angle) {
    if (!feature.problem.empty()) return;
    feature.angle = reduced_degrees(angle);
}

// Features are built where they stay: a face has several, each with its
// attributes.
Feature& start_feature(std::vector<Feature>& features, FeatureKind kind, std::string_view name) {
    Feature& feature = features.emplace_back();
    feature.kind = kind;
    assign_as_read(feature.name, name);
    // Name, Pos_x, Pos_y, Angle, Size_x, Size_y(, Size_z), Depth.
    feature.attributes.reserve(8);
    add_attribute(feature.attributes, "Name", feature.name);
    return feature;
}

// The attributes in the order the drill and slot lines are written; the
// numbers taken in the order read_feature reads them.
void add_vertical_drill(std::vector<Feature>& features, const DrillRecord& drill) {
    Feature& feature = start_feature(features, FeatureKind::vertical_drill, drill.name);
    add_measure(feature, "Pos_x", drill.x, false, feature.position.x);
    add_measure(feature, "Pos_y", drill.y, false, feature.position.y);
    add_integer(feature.attributes, "Angle", direction_angle(drill.dx, drill.dy, drill.dz));
    add_measure(feature, "Size_x", drill.diameter, true, feature.size_x);
    // Size_y repeats the diameter; the circle needs only one.
    feature.size_y = feature.size_x;
    add_number(feature.attributes, "Size_y", drill.diameter);
    add_number(feature.attributes, "Depth", drill.depth);
}

void add_horizontal_drill(std::vector<Feature>& features, const DrillRecord& drill) {
    Feature& feature = start_feature(features, FeatureKind::horizontal_drill, drill.name);
    add_measure(feature, "Pos_x", drill.x, false, feature.position.x);
    add_measure(feature, "Pos_y", drill.y, false, feature.position.y);
    const std::int32_t angle = direction_angle(drill.dx, drill.dy, drill.dz);
    add_integer(feature.attributes, "Angle", angle);
    add_measure(feature, "Size_x", drill.depth, true, feature.size_x);
    add_measure(feature, "Size_y", drill.diameter, true, feature.size_y);
    take_angle(feature, angle);
    add_number(feature.attributes, "Size_z", drill.diameter);
    add_number(feature.attributes, "Depth", drill.z);
}

void add_slot(std::vector<Feature>& features, const SlotRecord& slot) {
    Feature& feature = start_feature(features, FeatureKind::slot, slot.name);
    add_measure(feature, "Pos_x", slot.x, false, feature.position.x);
    add_measure(feature, "Pos_y", slot.y, false, feature.position.y);
    add_integer(feature.attributes, "Angle", slot.angle);
    add_measure(feature, "Size_x", slot.length, true, feature.size_x);
    add_measure(feature, "Size_y", slot.width, true, feature.size_y);
    take_angle(feature, slot.angle);
    add_number(feature.attributes, "Depth", slot.depth);
}

void add_inner_line(std::vector<VertexPath>& lines, const InnerLine& line) {
    VertexPath& path = lines.emplace_back();
    if (line.depth) {
        add_attribute(path.attributes, "Name", "开槽");
        add_number(path.attributes, "Depth", *line.depth);
    }
    TextPath vertices(path, line.points.size());
    for (const Point& point : line.points) vertices.add(point, line.line_type, {});
}

FaceView face_view(const FaceLayout& layout) {
    FaceView face;
    face.index = integer_text(face_index(layout.face));
    face.barcode = as_read(layout.barcode);
    if (!layout.outline.empty()) {
        face.outline = plain_path(layout.outline);
        face.cutting_outline = plain_path(layout.cutting);
        if (!layout.vertices.empty()) {
            TextPath drawn(face.pl_outline.emplace(), layout.vertices.size());
            TextPath cut(face.cutting_pl_outline.emplace(), layout.vertices.size());
            for (std::size_t i = 0; i < layout.vertices.size(); ++i) {
                const OutlineVertex& vertex = layout.vertices[i];
                drawn.add(vertex.point, vertex.line_type, vertex.edge_text);
                cut.add(layout.cutting_vertices[i], vertex.line_type, {});
            }
        }
    }
    face.inner_lines.reserve(layout.inner_lines.size());
    for (const InnerLine& line : layout.inner_lines) add_inner_line(face.inner_lines, line);
    face.features.reserve(layout.drills.size() + layout.slots.size());
    for (const DrillRecord& drill : layout.drills) {
        if (drill.direction == DrillDirection::vertical) add_vertical_drill(face.features, drill);
    }
    for (const DrillRecord& drill : layout.drills) {
        if (drill.direction == DrillDirection::horizontal)
            add_horizontal_drill(face.features, drill);
    }
    for (const SlotRecord& record : layout.slots) add_slot(face.features, record);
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
    view.remark = as_read(header.remark);
    view.cabinet_name = as_read(header.cabinet_name);
    view.cabinet_code = as_read(header.cabinet_code);
    view.sub_order_number = as_read(header.sub_order_number);
    view.faces.reserve(panel.faces.size());
    for (const FaceLayout& face : panel.faces) view.faces.push_back(face_view(face));
    return view;
}

}  // namespace dravel
