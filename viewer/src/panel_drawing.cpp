#include "viewer/panel_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_writer.h"
#include "base/number_text.h"
#include "base/output_text.h"
#include "base/point.h"
#include "findings/panel_geometry.h"
#include "page_data.h"
#include "viewer/html_text.h"

namespace dravel::view {

// The page shows the panels and findings as the findings library reads them.
using findings::AttributeText;
using findings::Box;
using findings::box_of;
using findings::count_features;
using findings::element_name;
using findings::Extent;
using findings::face_label;
using findings::FaceView;
using findings::Feature;
using findings::feature_overhang;
using findings::FeatureKind;
using findings::HorizontalDrillMarker;
using findings::outline_tolerance;
using findings::PanelView;
using findings::PathVertex;
using findings::slot_corners;
using findings::VertexPath;

namespace {

// Everything is drawn in the document's units; the page scales the whole
// drawing. SVG's y axis points down, so every y is negated on the way out.
void append_svg_point(std::string& out, Point point) {
    append_svg_number(out, point.x);
    out += ',';
    append_svg_number(out, -point.y);
}

bool is_finite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// Points as "x, y" pairs of the open JSON array.
void write_points(JsonWriter& json, const Point* begin, const Point* end) {
    double values[16];
    std::size_t count = 0;
    for (const Point* point = begin; point != end; ++point) {
        if (count == std::size(values)) {
            json.numbers(values, count);
            count = 0;
        }
        values[count++] = point->x;
        values[count++] = -point->y;
    }
    json.numbers(values, count);
}

std::string attributes_text(std::string_view element,
                            const std::vector<AttributeText>& attributes) {
    std::string text(element);
    for (const AttributeText& attribute : attributes) {
        text += '\n';
        text += attribute.name;
        text += ": ";
        text += attribute.value;
    }
    return text;
}

std::string count_text(std::size_t count, std::string_view what) {
    return integer_text(static_cast<std::int64_t>(count)) + " " + std::string(what);
}

// Vertices after a move are lines (SVG's implicit "L"), which keeps the
// page short for outlines with sampled arcs.
void write_path_data(JsonWriter& json, const std::vector<PathVertex>& vertices, bool closed) {
    json.plain_text([&](std::string& out) {
        // Formatted a buffer at a time.
        char text[1024];
        char* at = text;
        for (const PathVertex& vertex : vertices) {
            if (std::end(text) - at < static_cast<std::ptrdiff_t>(2 * svg_number_room + 3)) {
                out.append(text, static_cast<std::size_t>(at - text));
                at = text;
            }
            *at++ = &vertex == vertices.data() ? 'M' : ' ';
            at = write_svg_number(at, vertex.point.x);
            *at++ = ',';
            at = write_svg_number(at, -vertex.point.y);
        }
        if (closed && !vertices.empty()) *at++ = 'Z';
        out.append(text, static_cast<std::size_t>(at - text));
    });
}

int line_type_code(std::string_view line_type) {
    if (line_type == "0") return 0;
    if (line_type == "1") return 1;
    return 2;
}

// Geometry of one face as it will be drawn, with the box it needs.
struct FaceLayout {
    const FaceView* face = nullptr;
    std::string caption;
    Box content;  // everything drawn, in document coordinates
    std::optional<Box> outline;
};

const std::vector<PathVertex>* vertices_of(const std::optional<VertexPath>& path) {
    return path ? &path->vertices : nullptr;
}

// The box of a face's outlines and inner lines with the origin mark, which
// the arrows' size does not change: outlines with sampled arcs are long.
Box path_content(const FaceView& face) {
    Box box;
    box.add(Point{0, 0});  // the origin mark
    auto add_vertices = [&](const std::vector<PathVertex>* vertices) {
        if (vertices == nullptr) return;
        for (const PathVertex& vertex : *vertices) box.add(vertex.point);
    };
    add_vertices(vertices_of(face.outline));
    add_vertices(vertices_of(face.cutting_outline));
    add_vertices(vertices_of(face.pl_outline));
    for (const VertexPath& line : face.inner_lines) add_vertices(&line.vertices);
    return box;
}

// Everything a face draws: the box of its paths (path_content) with its
// features, the horizontal drills' arrows of `arrow_size`.
Box face_content(const FaceView& face, Box box, double arrow_size) {
    for (const Feature& feature : face.features) {
        for (Point point : findings::feature_extent(feature)) {
            if (is_finite(point)) box.add(point);
        }
        if (feature.kind == FeatureKind::horizontal_drill && feature.problem.empty()) {
            for (Point point : findings::horizontal_drill_marker(feature, arrow_size).arrow) {
                if (is_finite(point)) box.add(point);
            }
        }
    }
    return box;
}

// [path, vertex count] of an OutLine or CuttingOutLine.
void write_plain_path(JsonWriter& json, std::string_view key,
                      const std::optional<VertexPath>& path) {
    if (!path || path->vertices.empty()) return;
    json.key(key);
    json.begin_array();
    write_path_data(json, path->vertices, true);
    json.integer(path->vertices.size());
    json.end_array();
}

// Whether two points are drawn at the same place: equal coordinates always
// are, others only where their three decimals agree.
bool same_drawn_point(Point p, Point q) {
    if (p.x == q.x && p.y == q.y) return true;
    std::string a;
    std::string b;
    append_svg_point(a, p);
    append_svg_point(b, q);
    return a == b;
}

// Whether two paths have the same vertices as drawn.
bool same_points(const std::vector<PathVertex>& a, const std::vector<PathVertex>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const PathVertex& p, const PathVertex& q) {
               return same_drawn_point(p.point, q.point);
           });
}

// A PLOutLine's edges of one line type, drawn as one path: a panel with
// sampled arcs has hundreds of edges, and the page must stay small for jobs
// of thousands of panels.
struct EdgeGroup {
    struct Run {
        std::size_t first = 0;  // vertex
        std::size_t edges = 0;
    };
    int line_type = 0;
    std::string data;       // the path, when asked for
    std::vector<Run> runs;  // the same as runs of vertices
    std::size_t count = 0;
    std::size_t last_end = 0;  // the vertex the group's path stops at
};

std::vector<EdgeGroup> edge_groups(const std::vector<PathVertex>& vertices, bool with_paths) {
    const std::size_t n = vertices.size();
    std::vector<EdgeGroup> groups;
    groups.reserve(3);  // line types 0, 1 and the others
    for (std::size_t i = 0; i < n; ++i) {
        const int line_type = line_type_code(vertices[i].line_type);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const EdgeGroup& g) { return g.line_type == line_type; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), EdgeGroup{});
            group->line_type = line_type;
        }
        // Edges in a row continue one line.
        if (group->count == 0 || group->last_end != i) {
            if (with_paths) {
                group->data += group->data.empty() ? "M" : " M";
                append_svg_point(group->data, vertices[i].point);
            }
            group->runs.push_back(EdgeGroup::Run{i, 0});
        }
        group->last_end = (i + 1) % n;
        if (with_paths) {
            group->data += ' ';
            append_svg_point(group->data, vertices[group->last_end].point);
        }
        ++group->count;
        ++group->runs.back().edges;
    }
    return groups;
}

// The texts of the edges long enough to hold one.
void write_edge_texts(JsonWriter& json, const std::vector<PathVertex>& vertices, double font_size) {
    const std::size_t n = vertices.size();
    // Edge texts go on the inner side of each edge; the outline may run
    // either way round.
    const auto position = [](const PathVertex& vertex) { return vertex.point; };
    const double inward = twice_signed_area(vertices, position) >= 0 ? 1 : -1;
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (vertices[i].edge_text.empty()) continue;
        const Point a = vertices[i].point;
        const Point b = vertices[(i + 1) % n].point;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Short edges (sampled arcs) keep their text in the hover only.
        if (!(length >= font_size * 2)) continue;
        const double shift = font_size * 0.9 * inward / length;
        const Point at{(a.x + b.x) / 2 - (b.y - a.y) * shift,
                       (a.y + b.y) / 2 + (b.x - a.x) * shift};
        if (first) {
            json.key(face_key::edge_texts);
            json.begin_array();
            first = false;
        }
        write_points(json, &at, &at + 1);
        json.text(vertices[i].edge_text);
    }
    if (!first) json.end_array();
}

// The PLOutLine mostly runs along the OutLine's vertices; its paths are then
// runs of the OutLine's vertices, which keeps the page short for outlines
// with sampled arcs.
void write_pl_outline(JsonWriter& json, const VertexPath& path,
                      const std::optional<VertexPath>& outline, double font_size) {
    const bool along_outline = outline && same_points(outline->vertices, path.vertices);
    json.key(face_key::edges);
    json.begin_array();
    for (const EdgeGroup& group : edge_groups(path.vertices, !along_outline)) {
        json.begin_array();
        json.integer(static_cast<std::size_t>(group.line_type));
        if (along_outline) {
            json.begin_array();
            for (const EdgeGroup::Run& run : group.runs) {
                json.begin_array();
                json.integer(run.first);
                json.integer(run.edges);
                json.end_array();
            }
            json.end_array();
        } else {
            json.text(group.data);
        }
        json.integer(group.count);
        json.end_array();
    }
    json.end_array();
    write_edge_texts(json, path.vertices, font_size);
}

void write_inner_line(JsonWriter& json, const VertexPath& line, std::size_t number,
                      const Box* outline) {
    const bool outside =
        outline != nullptr &&
        std::any_of(line.vertices.begin(), line.vertices.end(), [&](const PathVertex& v) {
            return distance_outside(*outline, v.point) > outline_tolerance;
        });
    json.begin_array();
    json.integer(outside ? 1 : 0);
    write_path_data(json, line.vertices, false);
    json.text(attributes_text("PLInnerLine " + integer_text(static_cast<std::int64_t>(number)),
                              line.attributes) +
              "\n" + count_text(line.vertices.size(), "个顶点"));
    const auto depth = std::find_if(line.attributes.begin(), line.attributes.end(),
                                    [](const AttributeText& a) { return a.name == "Depth"; });
    if (depth != line.attributes.end()) {
        const Box box = box_of(line.vertices);
        const Point at{(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2};
        write_points(json, &at, &at + 1);
        json.text("深 " + depth->value);
    }
    json.end_array();
}

// Whether `names` are the feature's element and attribute names.
bool has_names(const std::vector<std::string>& names, const Feature& feature) {
    if (names.size() != feature.attributes.size() + 1 || names[0] != element_name(feature.kind))
        return false;
    for (std::size_t i = 0; i < feature.attributes.size(); ++i) {
        if (names[i + 1] != feature.attributes[i].name) return false;
    }
    return true;
}

std::size_t shape_of(TitleShapes& shapes, const Feature& feature) {
    std::size_t& last = shapes.last.at(static_cast<std::size_t>(feature.kind));
    if (last < shapes.shapes.size() && has_names(shapes.shapes[last], feature)) return last;
    std::string key = element_name(feature.kind);
    for (const AttributeText& attribute : feature.attributes) {
        key += '\n';
        key += attribute.name;
    }
    const auto [at, added] = shapes.index.try_emplace(std::move(key), shapes.shapes.size());
    if (added) {
        std::vector<std::string> names{element_name(feature.kind)};
        for (const AttributeText& attribute : feature.attributes) names.push_back(attribute.name);
        shapes.shapes.push_back(std::move(names));
    }
    last = at->second;
    return last;
}

// A feature that cannot be placed is a finding instead of a mark.
bool is_drawn(const Feature& feature) {
    if (!feature.problem.empty()) return false;
    const Extent extent = findings::feature_extent(feature);
    return std::all_of(extent.begin(), extent.end(), is_finite);
}

void write_feature(JsonWriter& json, const Feature& feature, const Box* outline, double arrow_size,
                   TitleShapes& shapes) {
    const bool outside =
        outline != nullptr && feature_overhang(feature, *outline) > outline_tolerance;
    json.begin_array();
    json.integer(static_cast<std::size_t>(feature.kind));
    json.integer(outside ? 1 : 0);
    json.integer(shape_of(shapes, feature));
    json.begin_array();
    for (const AttributeText& attribute : feature.attributes) json.text(attribute.value);
    json.end_array();
    switch (feature.kind) {
        case FeatureKind::vertical_drill:
            write_points(json, &feature.position, &feature.position + 1);
            json.number(feature.size_x / 2);
            break;
        case FeatureKind::horizontal_drill: {
            const HorizontalDrillMarker marker =
                findings::horizontal_drill_marker(feature, arrow_size);
            write_points(json, marker.body.data(), marker.body.data() + marker.body.size());
            write_points(json, marker.arrow.data(), marker.arrow.data() + marker.arrow.size());
            break;
        }
        case FeatureKind::slot: {
            const auto corners = slot_corners(feature);
            write_points(json, corners.data(), corners.data() + corners.size());
            break;
        }
    }
    json.end_array();
}

std::string face_caption(const FaceView& face) {
    std::string caption = face_label(face);
    if (face.index == "0") caption += "（正面）";
    if (face.index == "5") caption += "（反面，从背面看）";
    return caption;
}

void write_face(JsonWriter& json, const FaceLayout& layout, double shift, double font_size,
                TitleShapes& shapes) {
    const FaceView& face = *layout.face;
    const Box* outline = layout.outline ? &*layout.outline : nullptr;
    json.begin_object();
    json.key(face_key::shift);
    json.number(shift);
    json.key(face_key::label);
    json.text(face_label(face));
    json.key(face_key::barcode);
    json.text(face.barcode);
    json.key(face_key::counts);
    json.begin_array();
    for (FeatureKind kind :
         {FeatureKind::vertical_drill, FeatureKind::horizontal_drill, FeatureKind::slot}) {
        json.integer(count_features(face, kind));
    }
    json.integer(face.inner_lines.size());
    json.end_array();
    json.key(face_key::caption);
    json.begin_array();
    const Point caption_at{layout.content.min_x, layout.content.max_y + font_size * 1.2};
    write_points(json, &caption_at, &caption_at + 1);
    json.text(layout.caption);
    json.end_array();
    write_plain_path(json, face_key::outline, face.outline);
    write_plain_path(json, face_key::cutting_outline, face.cutting_outline);
    if (face.pl_outline && !face.pl_outline->vertices.empty())
        write_pl_outline(json, *face.pl_outline, face.outline, font_size);
    const auto has_vertices = [](const VertexPath& line) { return !line.vertices.empty(); };
    if (std::any_of(face.inner_lines.begin(), face.inner_lines.end(), has_vertices)) {
        json.key(face_key::inner_lines);
        json.begin_array();
        for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
            if (has_vertices(face.inner_lines[i]))
                write_inner_line(json, face.inner_lines[i], i + 1, outline);
        }
        json.end_array();
    }
    std::vector<const Feature*> drawn;
    drawn.reserve(face.features.size());
    for (const Feature& feature : face.features) {
        if (is_drawn(feature)) drawn.push_back(&feature);
    }
    if (!drawn.empty()) {
        json.key(face_key::features);
        json.begin_array();
        for (const Feature* feature : drawn)
            write_feature(json, *feature, outline, font_size, shapes);
        json.end_array();
    }
    json.end_object();
}

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Text and markers follow the drawing's scale, so that they come out at
// about the same size on the screen whether the panel is a tall cabinet side
// (the page's height limits the drawing) or a wide shelf (its width does).
double text_size_for(const std::vector<Box>& geometry) {
    double width = 0;
    double height = 0;
    for (const Box& box : geometry) {
        width += box.width();
        height = std::max(height, box.height());
    }
    const double size = std::max({width / 90, height / 60, 1.0});
    return std::isfinite(size) ? size : 1.0;
}

}  // namespace

void write_title_shapes(JsonWriter& json, const TitleShapes& shapes) {
    json.begin_array();
    for (const std::vector<std::string>& names : shapes.shapes) {
        json.begin_array();
        for (const std::string& name : names) json.text(name);
        json.end_array();
    }
    json.end_array();
}

void write_drawing_data(JsonWriter& json, const PanelView& panel, TitleShapes& shapes) {
    std::vector<Box> geometry;
    std::vector<Box> paths;
    geometry.reserve(panel.faces.size());
    paths.reserve(panel.faces.size());
    for (const FaceView& face : panel.faces) {
        paths.push_back(path_content(face));
        geometry.push_back(face_content(face, paths.back(), 0));
    }
    const double font_size = text_size_for(geometry);

    std::vector<FaceLayout> layouts;
    layouts.reserve(panel.faces.size());
    for (std::size_t i = 0; i < panel.faces.size(); ++i) {
        const FaceView& face = panel.faces[i];
        FaceLayout layout;
        layout.face = &face;
        layout.caption = face_caption(face);
        layout.content = face_content(face, paths[i], font_size);
        layout.content.add(Point{font_size * 3, font_size * 3});  // the axis labels
        // Chinese characters are about a full em wide.
        const double caption_width =
            static_cast<double>(code_points(layout.caption)) * font_size * 0.9;
        layout.content.add(Point{layout.content.min_x + caption_width, layout.content.max_y});
        if (face.outline && !face.outline->vertices.empty())
            layout.outline = box_of(face.outline->vertices);
        layouts.push_back(std::move(layout));
    }

    const double pad = font_size * 2;
    const double gap = font_size * 4;
    double cursor = 0;
    double top = 0;
    double bottom = 0;
    std::vector<double> shifts;
    shifts.reserve(layouts.size());
    for (const FaceLayout& layout : layouts) {
        shifts.push_back(cursor - layout.content.min_x);
        cursor += layout.content.width() + gap;
        top = std::max(top, layout.content.max_y + font_size * 2.5);
        bottom = std::min(bottom, layout.content.min_y);
    }
    if (layouts.empty()) cursor = gap;
    const double view_box[] = {-pad, -top - pad, cursor - gap + 2 * pad, top - bottom + 2 * pad};
    json.begin_object();
    json.key(drawing_key::view_box);
    json.begin_array();
    for (double value : view_box) json.number(value);
    json.end_array();
    json.key(drawing_key::font_size);
    json.number(font_size);
    json.key(drawing_key::origin_scale);
    json.number(font_size * 2);
    json.key(drawing_key::faces);
    json.begin_array();
    for (std::size_t i = 0; i < layouts.size(); ++i)
        write_face(json, layouts[i], shifts[i], font_size, shapes);
    json.end_array();
    json.end_object();
}

}  // namespace dravel::view
