#include "findings/sontrak_panels.h"

#include "dravel/convert_document.h"
#include "read_panels.h"

#include <cmath>
#include <string_view>

#include "base/text_rules.h"
#include "util/xml_node.h"

namespace dravel::findings {
namespace {

// The tree's handle for an element of `document`.
xml::Node node(const xml::Document& document, const xml::Element& element) {
    return {document, static_cast<std::uint32_t>(&element - document.elements.data())};
}

std::vector<AttributeText> attributes_of(const xml::Document& document,
                                         const xml::Element& element) {
    std::vector<AttributeText> result;
    result.reserve(element.attribute_count);
    for (std::uint32_t i = 0; i < element.attribute_count; ++i) {
        const xml::Attribute& attribute = document.attributes[element.first_attribute + i];
        std::string name;
        if (!attribute.prefix().empty()) {
            name = attribute.prefix();
            name += ':';
        }
        name += attribute.local_name();
        result.push_back({std::move(name), std::string(attribute.value)});
    }
    return result;
}

// A finite number, or nothing: NaN and infinities cannot be drawn.
std::optional<double> finite_number(std::string_view text) {
    const std::optional<double> value = parse_number(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// The first two space-separated parts of a Value text, when both are finite.
std::optional<Point> vertex_position(std::string_view value) {
    std::string_view parts[2];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 2) {
        start = value.find_first_not_of(' ', start);
        if (start == std::string_view::npos) break;
        std::size_t end = value.find(' ', start);
        if (end == std::string_view::npos) end = value.size();
        parts[count++] = value.substr(start, end - start);
        start = end;
    }
    if (count < 2) return std::nullopt;
    const std::optional<double> x = finite_number(parts[0]);
    const std::optional<double> y = finite_number(parts[1]);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

VertexPath read_path(const xml::Document& document, const xml::Element& element) {
    VertexPath path;
    path.attributes = attributes_of(document, element);
    for (const xml::Node vertex : node(document, element).children("Vertex")) {
        const std::string_view value = vertex.value("Value");
        if (const std::optional<Point> point = vertex_position(value)) {
            path.vertices.push_back(
                {*point, std::string(vertex.value("LineType")), std::string(vertex.value("FB"))});
        } else {
            path.unreadable.emplace_back(value);
        }
    }
    return path;
}

std::optional<VertexPath> read_first_path(const xml::Document& document, const xml::Element& face,
                                          std::string_view name) {
    const xml::Node element = node(document, face).child(name);
    if (!element) return std::nullopt;
    return read_path(document, element.element());
}

std::string quoted(std::string_view name, std::string_view value) {
    return std::string(name) + " '" + std::string(value) + "'";
}

// Reads one number attribute into `target`; on failure records why in
// `feature.problem` (the first problem wins).
void read_measure(const xml::Document& document, const xml::Element& element, std::string_view name,
                  bool must_not_be_negative, Feature& feature, double& target) {
    if (!feature.problem.empty()) return;
    const std::optional<std::string_view> text = node(document, element).attr(name);
    if (!text) {
        feature.problem = "缺少 " + std::string(name);
    } else if (const std::optional<double> value = finite_number(*text); !value) {
        feature.problem = quoted(name, *text) + " 不是有限数";
    } else if (must_not_be_negative && *value < 0) {
        feature.problem = quoted(name, *text) + " 为负数";
    } else {
        target = *value;
    }
}

void read_angle(const xml::Document& document, const xml::Element& element, Feature& feature) {
    if (!feature.problem.empty()) return;
    const std::string_view text = node(document, element).value("Angle");
    const std::optional<std::int32_t> angle = parse_int32(text);
    if (!angle) {
        feature.problem = quoted("Angle", text) + " 不是整数角度";
        return;
    }
    feature.angle = *angle % 360;
    if (feature.angle < 0) feature.angle += 360;
}

Feature read_feature(const xml::Document& document, const xml::Element& element, FeatureKind kind) {
    Feature feature;
    feature.kind = kind;
    feature.name = std::string(node(document, element).value("Name"));
    feature.attributes = attributes_of(document, element);
    read_measure(document, element, "Pos_x", false, feature, feature.position.x);
    read_measure(document, element, "Pos_y", false, feature, feature.position.y);
    read_measure(document, element, "Size_x", true, feature, feature.size_x);
    if (kind == FeatureKind::vertical_drill) {
        // Size_y repeats the diameter; the circle needs only one.
        feature.size_y = feature.size_x;
    } else {
        read_measure(document, element, "Size_y", true, feature, feature.size_y);
        read_angle(document, element, feature);
    }
    return feature;
}

std::optional<FeatureKind> feature_kind(std::string_view local_name) {
    if (local_name == "VerticalDrill") return FeatureKind::vertical_drill;
    if (local_name == "HorizontalDrill") return FeatureKind::horizontal_drill;
    if (local_name == "Slot") return FeatureKind::slot;
    return std::nullopt;
}

FaceView read_face(const xml::Document& document, const xml::Element& element) {
    FaceView face;
    face.index = std::string(node(document, element).value("Index"));
    face.barcode = std::string(node(document, element).value("Barcode"));
    face.outline = read_first_path(document, element, "OutLine");
    face.cutting_outline = read_first_path(document, element, "CuttingOutLine");
    face.pl_outline = read_first_path(document, element, "PLOutLine");
    face.cutting_pl_outline = read_first_path(document, element, "CuttingPLOutLine");
    for (std::uint32_t child = element.first_child; child != xml::no_element;
         child = document.elements[child].next_sibling) {
        const xml::Element& node = document.elements[child];
        if (node.local_name == "PLInnerLine") {
            face.inner_lines.push_back(read_path(document, node));
        } else if (const std::optional<FeatureKind> kind = feature_kind(node.local_name)) {
            face.features.push_back(read_feature(document, node, *kind));
        }
    }
    return face;
}

PanelView read_panel(const xml::Document& document, const xml::Element& element,
                     std::size_t number) {
    const xml::Node panel_node = node(document, element);
    auto text = [&](std::string_view name) { return std::string(panel_node.value(name)); };
    auto written = [&](std::string_view name) -> std::optional<std::string> {
        if (const std::optional<std::string_view> value = panel_node.attr(name)) {
            return std::string(*value);
        }
        return std::nullopt;
    };
    PanelView panel;
    panel.number = number;
    panel.name = text("Name");
    panel.barcode0 = text("Barcode0");
    panel.barcode1 = text("Barcode1");
    panel.width = written("W");
    panel.depth = written("D");
    panel.thickness = written("T");
    panel.cut_width = written("CutWidth");
    panel.cut_depth = written("CutDepth");
    panel.fb_face = written("FBFace");
    panel.material = text("Material");
    for (const xml::Node face : panel_node.children("PanelFace")) {
        panel.faces.push_back(read_face(document, face.element()));
    }
    return panel;
}

}  // namespace

std::vector<PanelView> read_panels(const xml::Document& document) {
    std::vector<PanelView> panels;
    for (const xml::Element& element : document.elements) {
        if (element.local_name == "PanelProduc") {
            panels.push_back(read_panel(document, element, panels.size() + 1));
        }
    }
    return panels;
}

Result<std::vector<PanelView>> read_panels(std::string_view text) {
    Result<xml::Document> document = xml::parse_document(text);
    if (!document) return fail(std::string(xml_parse_failure) + document.error());
    return read_panels(document.value());
}

std::string face_label(const FaceView& face) {
    return face.index.empty() ? std::string("PanelFace（无 Index）") : "Face" + face.index;
}

std::size_t count_features(const FaceView& face, FeatureKind kind) {
    std::size_t count = 0;
    for (const Feature& feature : face.features) count += feature.kind == kind ? 1 : 0;
    return count;
}

const char* element_name(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::vertical_drill: return "VerticalDrill";
        case FeatureKind::horizontal_drill: return "HorizontalDrill";
        case FeatureKind::slot: return "Slot";
    }
    return "";
}

}  // namespace dravel::findings
