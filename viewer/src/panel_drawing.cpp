#include "panel_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "base/output_text.h"
#include "findings/panel_geometry.h"
#include "html_text.h"

namespace dravel::view {
namespace {

// Everything is drawn in the document's units; the page scales the whole
// drawing. SVG's y axis points down, so every y is negated on the way out.
std::string svg_point(Point point) { return svg_number(point.x) + "," + svg_number(-point.y); }

bool is_finite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

void append_number(std::string& out, double value) { out += svg_number(value); }

// Points as "x, y" pairs of a JSON array, without the brackets.
void append_points(std::string& out, const Point* begin, const Point* end) {
    for (const Point* point = begin; point != end; ++point) {
        if (point != begin) out += ',';
        append_number(out, point->x);
        out += ',';
        append_number(out, -point->y);
    }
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
std::string path_data(const std::vector<PathVertex>& vertices, bool closed) {
    std::string d;
    for (const PathVertex& vertex : vertices) {
        d += d.empty() ? "M" : " ";
        d += svg_point(vertex.point);
    }
    if (closed && !d.empty()) d += "Z";
    return d;
}

double signed_area(const std::vector<PathVertex>& vertices) {
    double sum = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Point a = vertices[i].point;
        const Point b = vertices[(i + 1) % vertices.size()].point;
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

int line_type_code(std::string_view line_type) {
    if (line_type == "0") return 0;
    if (line_type == "1") return 1;
    return 2;
}

// Geometry of one face as it will be drawn, with the box it needs.
struct FaceLayout {
    const FaceView* face = nullptr;
    Box content;  // everything drawn, in document coordinates
    std::optional<Box> outline;
};

const std::vector<PathVertex>* vertices_of(const std::optional<VertexPath>& path) {
    return path ? &path->vertices : nullptr;
}

Box face_content(const FaceView& face, double arrow_size) {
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
    for (const Feature& feature : face.features) {
        for (Point point : feature_extent(feature)) {
            if (is_finite(point)) box.add(point);
        }
        if (feature.kind == FeatureKind::horizontal_drill && feature.problem.empty()) {
            for (Point point : horizontal_drill_marker(feature, arrow_size).arrow) {
                if (is_finite(point)) box.add(point);
            }
        }
    }
    return box;
}

// [path, vertex count] of an OutLine or CuttingOutLine.
void append_plain_path(std::string& out, const char* key, const std::optional<VertexPath>& path) {
    if (!path || path->vertices.empty()) return;
    out += ",\"";
    out += key;
    out += "\":[\"" + path_data(path->vertices, true) + "\",";
    out += integer_text(static_cast<std::int64_t>(path->vertices.size()));
    out += "]";
}

// Whether two paths have the same vertices as drawn.
bool same_points(const std::vector<PathVertex>& a, const std::vector<PathVertex>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const PathVertex& p, const PathVertex& q) {
               return svg_point(p.point) == svg_point(q.point);
           });
}

// The PLOutLine mostly runs along the OutLine's vertices; its paths are then
// runs of the OutLine's vertices, which keeps the page short for outlines
// with sampled arcs.
void append_pl_outline(std::string& out, const VertexPath& path,
                       const std::optional<VertexPath>& outline, double font_size) {
    const std::vector<PathVertex>& vertices = path.vertices;
    const std::size_t n = vertices.size();
    // Edge texts go on the inner side of each edge; the outline may run
    // either way round.
    const double inward = signed_area(vertices) >= 0 ? 1 : -1;
    // One path per line type: a panel with sampled arcs has hundreds of
    // edges, and the page must stay small for jobs of thousands of panels.
    struct EdgeGroup {
        int line_type = 0;
        std::string data;  // the path
        std::string runs;  // the same as [first vertex, edges] pairs
        std::size_t count = 0;
        std::size_t run_edges = 0;
        std::size_t last_end = 0;  // the vertex the group's path stops at
    };
    std::vector<EdgeGroup> groups;
    auto end_run = [](EdgeGroup& group) {
        if (group.run_edges > 0)
            group.runs += integer_text(static_cast<std::int64_t>(group.run_edges)) + "]";
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int line_type = line_type_code(vertices[i].line_type);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const EdgeGroup& g) { return g.line_type == line_type; });
        if (group == groups.end())
            group = groups.insert(groups.end(), EdgeGroup{line_type, "", "", 0, 0, 0});
        // Edges in a row continue one line.
        if (group->count == 0 || group->last_end != i) {
            group->data += group->data.empty() ? "M" : " M";
            group->data += svg_point(vertices[i].point);
            end_run(*group);
            group->runs += group->runs.empty() ? "[" : ",[";
            group->runs += integer_text(static_cast<std::int64_t>(i)) + ",";
            group->run_edges = 0;
        }
        group->last_end = (i + 1) % n;
        group->data += ' ';
        group->data += svg_point(vertices[group->last_end].point);
        ++group->count;
        ++group->run_edges;
    }
    const bool along_outline = outline && same_points(outline->vertices, vertices);
    out += ",\"p\":[";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) out += ',';
        out += '[';
        out += static_cast<char>('0' + groups[g].line_type);
        if (along_outline) {
            end_run(groups[g]);
            out += ",[" + groups[g].runs + "],";
        } else {
            out += ",\"" + groups[g].data + "\",";
        }
        out += integer_text(static_cast<std::int64_t>(groups[g].count));
        out += ']';
    }
    out += "]";
    std::string texts;
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = vertices[i].point;
        const Point b = vertices[(i + 1) % n].point;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Short edges (sampled arcs) keep their text in the hover only.
        if (!(length >= font_size * 2) || vertices[i].edge_text.empty()) continue;
        const double shift = font_size * 0.9 * inward / length;
        const Point at{(a.x + b.x) / 2 - (b.y - a.y) * shift,
                       (a.y + b.y) / 2 + (b.x - a.x) * shift};
        texts += texts.empty() ? "" : ",";
        append_points(texts, &at, &at + 1);
        texts += ',';
        append_json_string(texts, vertices[i].edge_text);
    }
    if (!texts.empty()) out += ",\"t\":[" + texts + "]";
}

void append_inner_line(std::string& out, const VertexPath& line, std::size_t number,
                       const Box* outline) {
    const bool outside =
        outline != nullptr &&
        std::any_of(line.vertices.begin(), line.vertices.end(), [&](const PathVertex& v) {
            return distance_outside(*outline, v.point) > outline_tolerance;
        });
    out += outside ? "[1,\"" : "[0,\"";
    out += path_data(line.vertices, false) + "\",";
    append_json_string(
        out, attributes_text("PLInnerLine " + integer_text(static_cast<std::int64_t>(number)),
                             line.attributes) +
                 "\n" + count_text(line.vertices.size(), "个顶点"));
    const auto depth = std::find_if(line.attributes.begin(), line.attributes.end(),
                                    [](const AttributeText& a) { return a.name == "Depth"; });
    if (depth != line.attributes.end()) {
        const Box box = box_of(line.vertices);
        const Point at{(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2};
        out += ',';
        append_points(out, &at, &at + 1);
        out += ',';
        append_json_string(out, "深 " + depth->value);
    }
    out += "]";
}

std::size_t shape_of(TitleShapes& shapes, const Feature& feature) {
    std::vector<std::string> names{element_name(feature.kind)};
    for (const AttributeText& attribute : feature.attributes) names.push_back(attribute.name);
    const auto [at, added] = shapes.index.try_emplace(names, shapes.shapes.size());
    if (added) shapes.shapes.push_back(std::move(names));
    return at->second;
}

// False for a feature that is not drawn: one that cannot be placed is a
// finding instead.
bool append_feature(std::string& out, const Feature& feature, const Box* outline, double arrow_size,
                    TitleShapes& shapes) {
    if (!feature.problem.empty()) return false;
    const std::vector<Point> extent = feature_extent(feature);
    if (!std::all_of(extent.begin(), extent.end(), is_finite)) return false;
    const bool outside =
        outline != nullptr && feature_overhang(feature, *outline) > outline_tolerance;
    out += '[';
    out += static_cast<char>('0' + static_cast<int>(feature.kind));
    out += outside ? ",1," : ",0,";
    out += integer_text(static_cast<std::int64_t>(shape_of(shapes, feature)));
    out += ",[";
    for (std::size_t i = 0; i < feature.attributes.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, feature.attributes[i].value);
    }
    out += "],";
    switch (feature.kind) {
        case FeatureKind::vertical_drill:
            append_points(out, &feature.position, &feature.position + 1);
            out += ',';
            append_number(out, feature.size_x / 2);
            break;
        case FeatureKind::horizontal_drill: {
            const HorizontalDrillMarker marker = horizontal_drill_marker(feature, arrow_size);
            append_points(out, marker.body.data(), marker.body.data() + marker.body.size());
            out += ',';
            append_points(out, marker.arrow.data(), marker.arrow.data() + marker.arrow.size());
            break;
        }
        case FeatureKind::slot: {
            const auto corners = slot_corners(feature);
            append_points(out, corners.data(), corners.data() + corners.size());
            break;
        }
    }
    out += "]";
    return true;
}

std::string face_caption(const FaceView& face) {
    std::string caption = face_label(face);
    if (face.index == "0") caption += "（正面）";
    if (face.index == "5") caption += "（反面，从背面看）";
    return caption;
}

void append_face(std::string& out, const FaceLayout& layout, double shift, double font_size,
                 TitleShapes& shapes) {
    const FaceView& face = *layout.face;
    const Box* outline = layout.outline ? &*layout.outline : nullptr;
    out += "{\"x\":";
    append_number(out, shift);
    out += ",\"l\":";
    append_json_string(out, face_label(face));
    out += ",\"b\":";
    append_json_string(out, face.barcode);
    out += ",\"k\":[";
    for (FeatureKind kind :
         {FeatureKind::vertical_drill, FeatureKind::horizontal_drill, FeatureKind::slot}) {
        out += integer_text(static_cast<std::int64_t>(count_features(face, kind))) + ",";
    }
    out += integer_text(static_cast<std::int64_t>(face.inner_lines.size()));
    out += "],\"c\":[";
    const Point caption_at{layout.content.min_x, layout.content.max_y + font_size * 1.2};
    append_points(out, &caption_at, &caption_at + 1);
    out += ',';
    append_json_string(out, face_caption(face));
    out += "]";
    append_plain_path(out, "o", face.outline);
    append_plain_path(out, "u", face.cutting_outline);
    if (face.pl_outline && !face.pl_outline->vertices.empty())
        append_pl_outline(out, *face.pl_outline, face.outline, font_size);
    std::string lines;
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        if (face.inner_lines[i].vertices.empty()) continue;
        lines += lines.empty() ? "" : ",";
        append_inner_line(lines, face.inner_lines[i], i + 1, outline);
    }
    if (!lines.empty()) out += ",\"i\":[" + lines + "]";
    std::string features;
    for (const Feature& feature : face.features) {
        const std::size_t before = features.size();
        if (!features.empty()) features += ',';
        if (!append_feature(features, feature, outline, font_size, shapes)) features.resize(before);
    }
    if (!features.empty()) out += ",\"v\":[" + features + "]";
    out += "}";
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

std::string origin_mark_svg() {
    // Drawn at size 1: the arrows of both axes, with their letters.
    return "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\"><defs><g "
           "id=\"origin-mark\" "
           "class=\"axes\"><title>原点 (0, 0)：x 向右，y 向上</title><polyline points=\"1,0 0,0 "
           "0,-1\"/>"
           "<polygon points=\"1.3,0 1,-0.15 1,0.15\"/><polygon points=\"0,-1.3 0.15,-1 -0.15,-1\"/>"
           "<text class=\"axis-label\" x=\"1.45\" y=\"0.17\" font-size=\"0.5\" "
           "text-anchor=\"start\">x</text>"
           "<text class=\"axis-label\" x=\"0\" y=\"-1.45\" "
           "font-size=\"0.5\">y</text></g></defs></svg>";
}

void append_title_shapes(std::string& out, const TitleShapes& shapes) {
    out += '[';
    for (std::size_t i = 0; i < shapes.shapes.size(); ++i) {
        out += i > 0 ? ",[" : "[";
        for (std::size_t k = 0; k < shapes.shapes[i].size(); ++k) {
            if (k > 0) out += ',';
            append_json_string(out, shapes.shapes[i][k]);
        }
        out += ']';
    }
    out += ']';
}

void append_drawing_data(std::string& out, const PanelView& panel, TitleShapes& shapes) {
    std::vector<Box> geometry;
    for (const FaceView& face : panel.faces) geometry.push_back(face_content(face, 0));
    const double font_size = text_size_for(geometry);

    std::vector<FaceLayout> layouts;
    for (const FaceView& face : panel.faces) {
        FaceLayout layout;
        layout.face = &face;
        layout.content = face_content(face, font_size);
        layout.content.add(Point{font_size * 3, font_size * 3});  // the axis labels
        // Chinese characters are about a full em wide.
        const double caption_width =
            static_cast<double>(code_points(face_caption(face))) * font_size * 0.9;
        layout.content.add(Point{layout.content.min_x + caption_width, layout.content.max_y});
        if (face.outline && !face.outline->vertices.empty())
            layout.outline = box_of(face.outline->vertices);
        layouts.push_back(layout);
    }

    const double pad = font_size * 2;
    const double gap = font_size * 4;
    double cursor = 0;
    double top = 0;
    double bottom = 0;
    std::vector<double> shifts;
    for (const FaceLayout& layout : layouts) {
        shifts.push_back(cursor - layout.content.min_x);
        cursor += layout.content.width() + gap;
        top = std::max(top, layout.content.max_y + font_size * 2.5);
        bottom = std::min(bottom, layout.content.min_y);
    }
    if (layouts.empty()) cursor = gap;
    const double view_box[] = {-pad, -top - pad, cursor - gap + 2 * pad, top - bottom + 2 * pad};
    out += "{\"v\":[";
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) out += ',';
        append_number(out, view_box[i]);
    }
    out += "],\"s\":";
    append_number(out, font_size);
    out += ",\"o\":";
    append_number(out, font_size * 2);
    out += ",\"f\":[";
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        if (i > 0) out += ',';
        append_face(out, layouts[i], shifts[i], font_size, shapes);
    }
    out += "]}";
}

}  // namespace dravel::view
