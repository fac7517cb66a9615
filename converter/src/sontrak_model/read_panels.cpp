/*
 * Reads a Sontrak document into panel views: the XML is parsed, its tree is searched for panel
 * elements, and each is copied with its faces, paths and features. A fault in the XML fails the
 * whole read, while a bad vertex or feature stays in the view with its text or its problem, so the
 * rest can still be used. The views have to own their strings, because the parsed document ends
 * with the call that made it. The forward conversion builds the same views without parsing, so a
 * change to a rule here has to be matched there.
 */
#include "sontrak_model/read_panels.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/angle.h"
#include "base/text_rules.h"
#include "dravel/convert_document.h"
#include "util/xml_fault.h"
#include "util/xml_node.h"

namespace dravel {
namespace {

// Keeps every attribute in document order, also those no field is read from, such as a feature's
// Depth. A prefix is put back in front of the local name with its colon.
std::vector<AttributeText> attributes_of(xml::Node element) {
    std::vector<AttributeText> result;
    result.reserve(element.attributes().size());
    for (const xml::Attribute& attribute : element.attributes()) {
        AttributeText& added = result.emplace_back();
        if (!attribute.prefix().empty()) {
            added.name = attribute.prefix();
            added.name += ':';
        }
        added.name += attribute.local_name();
        added.value = attribute.value;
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
    // Scanned by hand: the texts are a few characters, too short for a
    // search to pay off, and outlines have thousands of them.
    std::string_view parts[2];
    // With "10  20.5 0" the run of spaces is skipped, the parts become "10" and "20.5", and the
    // loop stops before the third number. Only ' ' separates, so any other character stays in its
    // part for parse_number to judge.
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < 2) {
        while (at < value.size() && value[at] == ' ') ++at;
        // Reached when the text is empty or ends in spaces; `count` then stays below 2 and the
        // vertex has no position.
        if (at == value.size()) break;
        const std::size_t start = at;
        while (at < value.size() && value[at] != ' ') ++at;
        parts[count++] = value.substr(start, at - start);
    }
    if (count < 2) return std::nullopt;
    const std::optional<double> x = finite_number(parts[0]);
    const std::optional<double> y = finite_number(parts[1]);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

// The Value, LineType and FB of a Vertex, each the first unprefixed one as
// Node::value gives it, in one pass over the attributes: outlines with
// sampled arcs have thousands of vertices.
struct VertexTexts {
    // Views into the document's attributes, to be copied before the document goes.
    std::string_view value;
    std::string_view line_type;
    std::string_view edge_text;
};

// Whether `name` is `literal`, compared with a length known to the compiler.
template <std::size_t size>
bool is_name(std::string_view name, const char (&literal)[size]) {
    // `size` counts the closing null, so "FB" has size 3 and 2 characters are compared. The length
    // test comes first and keeps memcmp inside `name`.
    return name.size() == size - 1 && std::memcmp(name.data(), literal, size - 1) == 0;
}

VertexTexts vertex_texts(xml::Node vertex) {
    VertexTexts texts;
    // Flags mark a name as seen, because an empty text cannot: a first Value that is empty still
    // wins over a later one.
    bool value = false;
    bool line_type = false;
    bool edge_text = false;
    for (const xml::Attribute& attribute : vertex.attributes()) {
        if (!attribute.prefix().empty()) continue;
        const std::string_view name = attribute.local_name();
        if (is_name(name, "Value") && !value) {
            texts.value = attribute.value;
            value = true;
        } else if (is_name(name, "LineType") && !line_type) {
            texts.line_type = attribute.value;
            line_type = true;
        } else if (is_name(name, "FB") && !edge_text) {
            texts.edge_text = attribute.value;
            edge_text = true;
        }
    }
    return texts;
}

VertexPath read_path(xml::Node element) {
    VertexPath path;
    path.attributes = attributes_of(element);
    const xml::Children vertices = element.children("Vertex");
    // Counting walks the children one extra time, but the vertices then never move while they are
    // added.
    path.vertices.reserve(
        static_cast<std::size_t>(std::distance(vertices.begin(), vertices.end())));
    for (const xml::Node vertex : vertices) {
        const VertexTexts texts = vertex_texts(vertex);
        if (const std::optional<Point> point = vertex_position(texts.value)) {
            PathVertex& added = path.vertices.emplace_back();
            added.point = *point;
            // An empty or absent text leaves the default that PathVertex starts with, as the
            // forward conversion's TextPath does.
            if (!texts.line_type.empty()) added.line_type = texts.line_type;
            if (!texts.edge_text.empty()) added.edge_text = texts.edge_text;
        } else {
            // The index is the number of readable vertices before this one, not its place among
            // the elements: after two good vertices, two bad ones in a row are both recorded at 2.
            path.unreadable.push_back({path.vertices.size(), std::string(texts.value)});
        }
    }
    return path;
}

std::optional<VertexPath> read_first_path(xml::Node face, std::string_view name) {
    const xml::Node element = face.child(name);
    // No element gives nothing, while an element without vertices gives an empty path; the two
    // stay distinct in the view.
    if (!element) return std::nullopt;
    return read_path(element);
}

std::string quoted(std::string_view name, std::string_view value) {
    return std::string(name) + " '" + std::string(value) + "'";
}

// Reads one number attribute into `target`; on failure records why in
// `feature.problem` (the first problem wins).
void read_measure(xml::Node element, std::string_view name, bool must_not_be_negative,
                  Feature& feature, double& target) {
    // Once a problem is set, the measures after it are not read and their targets keep their
    // defaults.
    if (!feature.problem.empty()) return;
    const std::optional<std::string_view> text = element.attr(name);
    if (!text) {
        feature.problem = "缺少 " + std::string(name);
    } else if (const std::optional<double> value = finite_number(*text); !value) {
        feature.problem = not_finite_problem(name, *text);
    } else if (must_not_be_negative && *value < 0) {
        // Zero passes; only values below it are refused.
        feature.problem = negative_problem(name, *text);
    } else {
        target = *value;
    }
}

void read_angle(xml::Node element, Feature& feature) {
    if (!feature.problem.empty()) return;
    const std::string_view text = element.value("Angle");
    const std::optional<std::int32_t> angle = parse_int32(text);
    if (!angle) {
        feature.problem = quoted("Angle", text) + " 不是整数角度";
        return;
    }
    // Whole turns are taken off, so the result lies in 0..359: 450 becomes 90 and -90 becomes 270.
    feature.angle = reduced_degrees(*angle);
}

// Name and attributes are copied before any number is checked, so a feature with a problem can
// still be shown with what was written. The order of the reads decides which problem is reported,
// and the forward conversion takes its numbers in the same order.
Feature read_feature(xml::Node element, FeatureKind kind) {
    Feature feature;
    feature.kind = kind;
    feature.name = std::string(element.value("Name"));
    feature.attributes = attributes_of(element);
    read_measure(element, "Pos_x", false, feature, feature.position.x);
    read_measure(element, "Pos_y", false, feature, feature.position.y);
    read_measure(element, "Size_x", true, feature, feature.size_x);
    // A vertical drill's Angle is not read as a number, so a bad one is no problem there and shows
    // only among the attributes.
    if (kind == FeatureKind::vertical_drill) {
        // Size_y repeats the diameter; the circle needs only one.
        feature.size_y = feature.size_x;
    } else {
        // For a horizontal drill Size_x is the drilling depth and Size_y the diameter; for a slot
        // they are length and width.
        read_measure(element, "Size_y", true, feature, feature.size_y);
        read_angle(element, feature);
    }
    return feature;
}

std::optional<FeatureKind> feature_kind(std::string_view local_name) {
    if (local_name == "VerticalDrill") return FeatureKind::vertical_drill;
    if (local_name == "HorizontalDrill") return FeatureKind::horizontal_drill;
    if (local_name == "Slot") return FeatureKind::slot;
    // Nothing means the element is no feature, and read_face passes over it.
    return std::nullopt;
}

FaceView read_face(xml::Node element) {
    FaceView face;
    face.index = std::string(element.value("Index"));
    face.barcode = std::string(element.value("Barcode"));
    face.outline = read_first_path(element, "OutLine");
    face.cutting_outline = read_first_path(element, "CuttingOutLine");
    face.pl_outline = read_first_path(element, "PLOutLine");
    face.cutting_pl_outline = read_first_path(element, "CuttingPLOutLine");
    // One pass keeps inner lines and features each in document order, with the kinds of feature
    // mixed as written. The outline elements read above match neither test.
    for (const xml::Node child : element.child_elements()) {
        if (child.name() == "PLInnerLine") {
            face.inner_lines.push_back(read_path(child));
        } else if (const std::optional<FeatureKind> kind = feature_kind(child.name())) {
            face.features.push_back(read_feature(child, *kind));
        }
    }
    return face;
}

}  // namespace

PanelView read_panel(xml::Node panel_node, std::size_t number) {
    auto text = [&](std::string_view name) { return std::string(panel_node.value(name)); };
    // Unlike `text`, this keeps an absent attribute apart from one written empty.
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
    panel.remark = text("Remark");
    panel.cabinet_name = text("CstName");
    panel.cabinet_code = text("CstCode");
    // An empty CstCode counts as a missing one, and CstIndex takes its place.
    if (panel.cabinet_code.empty()) panel.cabinet_code = text("CstIndex");
    panel.sub_order_number = text("SubOrderNO");
    for (const xml::Node face : panel_node.children("PanelFace")) {
        panel.faces.push_back(read_face(face));
    }
    return panel;
}

// Panels are numbered from 1 in the order the walk meets them, at whatever depth they lie. Other
// elements do not use up a number, and a document without a root gives an empty list.
std::vector<PanelView> read_panels(const xml::Document& document) {
    std::vector<PanelView> panels;
    const xml::Node root = xml::root(document);
    if (!root) return panels;
    for (const xml::Node element : root.subtree()) {
        if (element.name() == "PanelProduc")
            panels.push_back(read_panel(element, panels.size() + 1));
    }
    return panels;
}

Result<std::vector<PanelView>> read_sontrak_panels(std::string_view text) {
    Result<xml::Document> document = xml::parse_document(text);
    // A parse fault is the one error returned; a well-formed document without panels succeeds with
    // an empty list.
    if (!document) return xml::parse_failure(std::move(document).take_error());
    return read_panels(document.value());
}

// Shared with the forward conversion, so that a bad number is described in the same words whether
// it was read or produced.
std::string not_finite_problem(std::string_view name, std::string_view text) {
    return quoted(name, text) + " 不是有限数";
}

std::string negative_problem(std::string_view name, std::string_view text) {
    return quoted(name, text) + " 为负数";
}

}  // namespace dravel
