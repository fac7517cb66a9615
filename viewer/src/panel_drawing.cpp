#include "panel_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "html_text.h"
#include "panel_geometry.h"
#include "util/output_text.h"

namespace dravel::view {
namespace {

// Everything is drawn in the document's units; the page scales the whole
// drawing. SVG's y axis points down, so every y is negated on the way out.
std::string svg_point(Point point) { return svg_number(point.x) + "," + svg_number(-point.y); }

bool is_finite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

void append_title(std::string& out, std::string_view text) {
    out += "<title>";
    out += escape_html(text);
    out += "</title>";
}

std::string attributes_text(std::string_view element, const std::vector<AttributeText>& attributes) {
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

std::string path_data(const std::vector<PathVertex>& vertices, bool closed) {
    std::string d;
    for (const PathVertex& vertex : vertices) {
        d += d.empty() ? "M" : " L";
        d += svg_point(vertex.point);
    }
    if (closed && !d.empty()) d += " Z";
    return d;
}

std::string points_attribute(const Point* begin, const Point* end) {
    std::string points;
    for (const Point* point = begin; point != end; ++point) {
        if (!points.empty()) points += ' ';
        points += svg_point(*point);
    }
    return points;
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

// Texts are centred on their position unless `from_start`; the page's style
// makes centring the default, which keeps the drawings short.
void append_text(std::string& out, const char* css_class, Point at, std::string_view text,
                 bool from_start = false) {
    out += "<text class=\"";
    out += css_class;
    out += "\" x=\"" + svg_number(at.x) + "\" y=\"" + svg_number(-at.y) + "\"";
    if (from_start) out += " text-anchor=\"start\"";
    out += ">";
    out += escape_html(text);
    out += "</text>";
}

std::string line_type_class(std::string_view line_type) {
    if (line_type == "0") return "lt0";
    if (line_type == "1") return "lt1";
    return "lt-other";
}

// Geometry of one face as it will be drawn, with the box it needs.
struct FaceLayout {
    const FaceView* face = nullptr;
    Box content;              // everything drawn, in document coordinates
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

// The origin mark is drawn once on the page (origin_mark_svg) and placed
// here at the drawing's scale.
void draw_origin(std::string& out, double size) {
    out += "<use href=\"#origin-mark\" transform=\"scale(" + svg_number(size) + ")\"/>";
}

void draw_plain_path(std::string& out, const std::optional<VertexPath>& path, const char* css_class,
                     std::string_view element) {
    if (!path || path->vertices.empty()) return;
    out += "<path class=\"";
    out += css_class;
    out += "\" d=\"" + path_data(path->vertices, true) + "\">";
    append_title(out, std::string(element) + ": " + count_text(path->vertices.size(), "个顶点"));
    out += "</path>";
}

void draw_pl_outline(std::string& out, const VertexPath& path, double font_size) {
    const std::vector<PathVertex>& vertices = path.vertices;
    const std::size_t n = vertices.size();
    // Edge texts go on the inner side of each edge; the outline may run
    // either way round.
    const double inward = signed_area(vertices) >= 0 ? 1 : -1;
    // One path per line type: a panel with sampled arcs has hundreds of
    // edges, and the page must stay small for jobs of thousands of panels.
    struct EdgeGroup {
        std::string css_class;
        std::string data;
        std::size_t count = 0;
        std::size_t last_end = 0;  // the vertex the group's path stops at
    };
    std::vector<EdgeGroup> groups;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string css_class = line_type_class(vertices[i].line_type);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const EdgeGroup& g) { return g.css_class == css_class; });
        if (group == groups.end()) group = groups.insert(groups.end(), EdgeGroup{css_class, "", 0, 0});
        // Edges in a row continue one line.
        if (group->count == 0 || group->last_end != i) {
            group->data += group->data.empty() ? "M" : " M";
            group->data += svg_point(vertices[i].point);
        }
        group->last_end = (i + 1) % n;
        group->data += " L" + svg_point(vertices[group->last_end].point);
        ++group->count;
    }
    out += "<g class=\"pl-outline\">";
    for (const EdgeGroup& group : groups) {
        out += "<path class=\"edge " + group.css_class + "\" d=\"" + group.data + "\">";
        append_title(out, "PLOutLine: " + count_text(group.count, "条边") + "，LineType " +
                              (group.css_class == "lt0" ? "0" : group.css_class == "lt1" ? "1" : "其他"));
        out += "</path>";
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = vertices[i].point;
        const Point b = vertices[(i + 1) % n].point;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Short edges (sampled arcs) keep their text in the hover only.
        if (!(length >= font_size * 2) || vertices[i].edge_text.empty()) continue;
        const double shift = font_size * 0.9 * inward / length;
        const Point at{(a.x + b.x) / 2 - (b.y - a.y) * shift, (a.y + b.y) / 2 + (b.x - a.x) * shift};
        append_text(out, "edge-text", at, vertices[i].edge_text);
    }
    out += "</g>";
}

void draw_inner_line(std::string& out, const VertexPath& line, std::size_t number, const Box* outline) {
    if (line.vertices.empty()) return;
    const bool outside =
        outline != nullptr && std::any_of(line.vertices.begin(), line.vertices.end(), [&](const PathVertex& v) {
            return distance_outside(*outline, v.point) > outline_tolerance;
        });
    out += "<g class=\"inner-line";
    out += outside ? " outside\">" : "\">";
    append_title(out, attributes_text("PLInnerLine " + integer_text(static_cast<std::int64_t>(number)),
                                      line.attributes) +
                          "\n" + count_text(line.vertices.size(), "个顶点"));
    out += "<path d=\"" + path_data(line.vertices, false) + "\"/>";
    const auto depth = std::find_if(line.attributes.begin(), line.attributes.end(),
                                    [](const AttributeText& a) { return a.name == "Depth"; });
    if (depth != line.attributes.end()) {
        const Box box = box_of(line.vertices);
        append_text(out, "depth-text", {(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2},
                    "深 " + depth->value);
    }
    out += "</g>";
}

void draw_feature(std::string& out, const Feature& feature, const Box* outline, double arrow_size) {
    if (!feature.problem.empty()) return;
    const std::vector<Point> extent = feature_extent(feature);
    if (!std::all_of(extent.begin(), extent.end(), is_finite)) return;
    const bool outside = outline != nullptr && feature_overhang(feature, *outline) > outline_tolerance;
    const std::string extra = outside ? " outside" : "";
    const std::string title = attributes_text(element_name(feature.kind), feature.attributes);
    switch (feature.kind) {
        case FeatureKind::vertical_drill:
            out += "<circle class=\"vertical-drill" + extra + "\" cx=\"" + svg_number(feature.position.x) +
                   "\" cy=\"" + svg_number(-feature.position.y) + "\" r=\"" +
                   svg_number(feature.size_x / 2) + "\">";
            append_title(out, title);
            out += "</circle>";
            break;
        case FeatureKind::horizontal_drill: {
            const HorizontalDrillMarker marker = horizontal_drill_marker(feature, arrow_size);
            out += "<g class=\"horizontal-drill" + extra + "\">";
            append_title(out, title);
            out += "<polygon class=\"body\" points=\"" +
                   points_attribute(marker.body.data(), marker.body.data() + marker.body.size()) + "\"/>";
            out += "<polygon class=\"arrow\" points=\"" +
                   points_attribute(marker.arrow.data(), marker.arrow.data() + marker.arrow.size()) + "\"/>";
            out += "</g>";
            break;
        }
        case FeatureKind::slot: {
            const auto corners = slot_corners(feature);
            out += "<polygon class=\"slot" + extra + "\" points=\"" +
                   points_attribute(corners.data(), corners.data() + corners.size()) + "\">";
            append_title(out, title);
            out += "</polygon>";
            break;
        }
    }
}

std::string face_caption(const FaceView& face) {
    std::string caption = face_label(face);
    if (face.index == "0") caption += "（正面）";
    if (face.index == "5") caption += "（反面，从背面看）";
    return caption;
}

void draw_face(std::string& out, const FaceLayout& layout, double shift, double font_size) {
    const FaceView& face = *layout.face;
    const Box* outline = layout.outline ? &*layout.outline : nullptr;
    out += "<g class=\"face\" transform=\"translate(" + svg_number(shift) + ",0)\">";
    append_text(out, "face-label", {layout.content.min_x, layout.content.max_y + font_size * 1.2},
                face_caption(face), true);
    draw_origin(out, font_size * 2);
    draw_plain_path(out, face.outline, "outline", "OutLine");
    draw_plain_path(out, face.cutting_outline, "cutting-outline", "CuttingOutLine");
    if (face.pl_outline && !face.pl_outline->vertices.empty()) draw_pl_outline(out, *face.pl_outline, font_size);
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        draw_inner_line(out, face.inner_lines[i], i + 1, outline);
    }
    for (const Feature& feature : face.features) draw_feature(out, feature, outline, font_size);
    out += "</g>";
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
    return "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\"><defs><g id=\"origin-mark\" "
           "class=\"axes\"><title>原点 (0, 0)：x 向右，y 向上</title><polyline points=\"1,0 0,0 0,-1\"/>"
           "<polygon points=\"1.3,0 1,-0.15 1,0.15\"/><polygon points=\"0,-1.3 0.15,-1 -0.15,-1\"/>"
           "<text class=\"axis-label\" x=\"1.45\" y=\"0.17\" font-size=\"0.5\" text-anchor=\"start\">x</text>"
           "<text class=\"axis-label\" x=\"0\" y=\"-1.45\" font-size=\"0.5\">y</text></g></defs></svg>";
}

std::string panel_svg(const PanelView& panel) {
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
        const double caption_width = static_cast<double>(code_points(face_caption(face))) * font_size * 0.9;
        layout.content.add(Point{layout.content.min_x + caption_width, layout.content.max_y});
        if (face.outline && !face.outline->vertices.empty()) layout.outline = box_of(face.outline->vertices);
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
    const double view_x = -pad;
    const double view_y = -top - pad;
    const double view_width = cursor - gap + 2 * pad;
    const double view_height = top - bottom + 2 * pad;

    std::string out = "<svg class=\"panel-drawing\" viewBox=\"" +
                      svg_number(view_x) + " " + svg_number(view_y) + " " + svg_number(view_width) + " " +
                      svg_number(view_height) + "\" font-size=\"" + svg_number(font_size) +
                      "\" role=\"img\" aria-label=\"" + escape_html(panel.name + " 的图") + "\">";
    for (std::size_t i = 0; i < layouts.size(); ++i) draw_face(out, layouts[i], shifts[i], font_size);
    out += "</svg>";
    return out;
}

}  // namespace dravel::view
