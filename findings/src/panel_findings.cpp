#include "findings/panel_findings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "findings/panel_geometry.h"
#include "util/values.h"

namespace dravel::findings {
namespace {

// FBFace keeps one decimal of each banding, so the true value may be up to
// half a tenth thicker than written.
constexpr double fb_face_rounding = 0.05;

// Distances and positions with at most three decimals; adding 0 turns "-0"
// into 0, since a reader gains nothing from the sign of zero.
std::string shown(double value) {
    if (!std::isfinite(value)) return value > 0 ? "∞" : "NaN";
    return number_text(round3(value) + 0.0);
}

std::string point_text(Point point) {
    std::string text = "(";
    text += shown(point.x);
    text += ", ";
    text += shown(point.y);
    text += ")";
    return text;
}

bool is_finite_number(std::string_view text) {
    const std::optional<double> value = parse_number(text);
    return value && std::isfinite(*value);
}

const AttributeText* find_attribute(const std::vector<AttributeText>& attributes,
                                    std::string_view name) {
    for (const AttributeText& attribute : attributes) {
        if (attribute.name == name) return &attribute;
    }
    return nullptr;
}

// "W=\"NaN\"" for a value that is written but unusable.
std::string bad_value(std::string_view name, std::string_view value) {
    std::string text(name);
    text += "=\"";
    text += value;
    text += "\"";
    return text;
}

// What FBFace gives (front, back, left, right, space-separated), read in one
// pass without holding the parts: every panel has one.
struct FbFace {
    bool usable = true;  // exactly four parts, each a finite number
    double largest = 0;  // the thickest of the finite parts, 0 when none is
};

FbFace read_fb_face(std::string_view text) {
    FbFace face;
    std::size_t parts = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        if (end > 0) {
            ++parts;
            const std::optional<double> value = parse_number(text.substr(0, end));
            if (value && std::isfinite(*value)) {
                face.largest = std::max(face.largest, *value);
            } else {
                face.usable = false;
            }
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    if (parts != 4) face.usable = false;
    return face;
}

void add(std::vector<Finding>& findings, Rule rule, std::string text) {
    findings.push_back({rule, severity_of(rule), std::move(text)});
}

void check_header(const PanelView& panel, const FbFace& fb_face, std::vector<Finding>& findings) {
    std::vector<std::string> problems;
    auto required = [&](std::string_view name, const std::optional<std::string>& value) {
        if (!value)
            problems.push_back("缺少 " + std::string(name));
        else if (!is_finite_number(*value))
            problems.push_back(bad_value(name, *value));
    };
    auto optional = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value && !is_finite_number(*value)) problems.push_back(bad_value(name, *value));
    };
    required("W", panel.width);
    required("D", panel.depth);
    required("T", panel.thickness);
    optional("CutWidth", panel.cut_width);
    optional("CutDepth", panel.cut_depth);
    if (panel.fb_face && !fb_face.usable) problems.push_back(bad_value("FBFace", *panel.fb_face));
    if (problems.empty()) return;
    std::string text = "数值无效（缺失、无法读取或不是有限数）: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) text += "、";
        text += problems[i];
    }
    add(findings, Rule::unusable_number, std::move(text));
}

// A panel without thickness cannot be machined to depth; T="0" reads as a
// number and would pass every other check.
void check_thickness(const PanelView& panel, std::vector<Finding>& findings) {
    if (!panel.thickness) return;  // reported with the other missing numbers
    const std::optional<double> thickness = parse_number(*panel.thickness);
    if (thickness && *thickness == 0) add(findings, Rule::zero_thickness, "厚度 T 为 0");
}

// The checks below name what they judge only when they find something: a
// job has tens of thousands of paths and features, nearly all in order.
// `label()` gives the name.
template <class Label>
void check_unreadable(const Label& label, const VertexPath& path, std::vector<Finding>& findings) {
    if (path.unreadable.empty()) return;
    add(findings, Rule::unusable_number,
        label() + ": " + integer_text(path.unreadable.size()) +
            " 个顶点的 Value 无法读取，第一个为 '" + path.unreadable.front() + "'");
}

std::string feature_label(const FaceView& face, const Feature& feature) {
    return face_label(face) + " " + element_name(feature.kind) + " '" + feature.name + "'";
}

// Depths are not drawn, but the machines use them.
template <class Label>
void check_depths(const Label& label, const std::vector<AttributeText>& attributes,
                  std::vector<Finding>& findings) {
    for (const char* name : {"Depth", "Size_z"}) {
        const AttributeText* attribute = find_attribute(attributes, name);
        if (attribute != nullptr && !is_finite_number(attribute->value)) {
            add(findings, Rule::unusable_number,
                label() + ": " + name + " '" + attribute->value + "' 不是有限数");
        }
    }
}

// A plate without contour gets a rectangle from y 0 up to its depth, while
// its machining keeps y from 0 down: say so where the conversion built that
// rectangle and it explains the finding.
std::string usual_cause(const Box& box, Point outside, bool outline_from_size) {
    if (outline_from_size && box.min_y > -outline_tolerance && box.max_y > outline_tolerance &&
        outside.y < -outline_tolerance) {
        return "（外轮廓在 y ≥ 0，孔槽在 y < 0：多为缺少 points 轮廓的板件）";
    }
    return "";
}

template <class Label>
void check_inner_line(const Label& label, const VertexPath& line, const Box* area,
                      bool outline_from_size, std::vector<Finding>& findings) {
    check_unreadable(label, line, findings);
    check_depths(label, line.attributes, findings);
    if (area == nullptr) return;
    std::size_t outside = 0;
    double farthest = 0;
    const PathVertex* first = nullptr;
    for (const PathVertex& vertex : line.vertices) {
        const double distance = distance_outside(*area, vertex.point);
        if (!(distance > outline_tolerance)) continue;
        if (first == nullptr) first = &vertex;
        ++outside;
        farthest = std::max(farthest, distance);
    }
    if (first == nullptr) return;
    add(findings, Rule::outside_outline,
        label() + ": " + integer_text(outside) + " 个顶点在外轮廓范围之外，第一个位于 " +
            point_text(first->point) + "，最远超出 " + shown(farthest) +
            usual_cause(*area, first->point, outline_from_size));
}

void check_cutting_outline(const std::string& label, const FaceView& face, double banding,
                           std::vector<Finding>& findings) {
    if (!face.cutting_outline || !face.cutting_outline->unreadable.empty()) return;
    const std::vector<PathVertex>& cutting = face.cutting_outline->vertices;
    if (cutting.empty()) {
        add(findings, Rule::cutting_outline, label + " CuttingOutLine 没有顶点，开料轮廓缺失");
        return;
    }
    const double allowed = banding + fb_face_rounding + outline_tolerance;
    const double departure = cutting_departure(face.outline->vertices, cutting, allowed);
    if (departure > 0) {
        add(findings, Rule::cutting_outline,
            label + " CuttingOutLine 偏离 OutLine " + shown(departure) + "，超过该板最厚的封边 " +
                shown(banding) + "（FBFace）");
    }
}

void check_face(const FaceView& face, double banding, bool outline_from_size,
                std::vector<Finding>& findings) {
    const std::string label = face_label(face);
    const bool has_outline = face.outline && !face.outline->vertices.empty();
    if (!has_outline)
        add(findings, Rule::no_outline, label + " 没有外轮廓（OutLine），此面无法检查");
    const std::optional<Box> outline_box =
        has_outline ? std::optional<Box>(box_of(face.outline->vertices)) : std::nullopt;
    const Box* box = outline_box ? &*outline_box : nullptr;

    auto unreadable = [&](const std::optional<VertexPath>& path, const char* name) {
        if (path) check_unreadable([&] { return label + " " + name; }, *path, findings);
    };
    unreadable(face.outline, "OutLine");
    unreadable(face.cutting_outline, "CuttingOutLine");
    unreadable(face.pl_outline, "PLOutLine");
    unreadable(face.cutting_pl_outline, "CuttingPLOutLine");
    if (has_outline) check_cutting_outline(label, face, banding, findings);
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        check_inner_line([&] { return label + " PLInnerLine " + integer_text(i + 1); },
                         face.inner_lines[i], box, outline_from_size, findings);
    }
    const Feature* first_outside = nullptr;
    std::size_t outside = 0;
    double farthest = 0;
    for (const Feature& feature : face.features) {
        const auto name = [&] { return feature_label(face, feature); };
        if (!feature.problem.empty()) {
            add(findings, Rule::unusable_number, name() + ": " + feature.problem);
            continue;
        }
        check_depths(name, feature.attributes, findings);
        if (box == nullptr) continue;
        const double overhang = feature_overhang(feature, *box);
        if (overhang > outline_tolerance) {
            if (first_outside == nullptr) first_outside = &feature;
            ++outside;
            farthest = std::max(farthest, overhang);
        }
    }
    if (first_outside == nullptr) return;
    // One line per face: features outside together mostly share one cause,
    // such as an outline that lies elsewhere than the machining.
    const std::string first =
        feature_label(face, *first_outside) + " 位于 " + point_text(first_outside->position);
    std::string text = outside == 1 ? first + "，超出外轮廓范围 " + shown(farthest)
                                    : label + ": " + integer_text(outside) +
                                          " 个孔槽超出外轮廓范围，最远超出 " + shown(farthest) +
                                          "，第一个为 " + first.substr(label.size() + 1);
    add(findings, Rule::outside_outline,
        text + usual_cause(*box, first_outside->position, outline_from_size));
}

}  // namespace

Severity severity_of(Rule rule) {
    switch (rule) {
        case Rule::unusable_number:
        case Rule::zero_thickness:
        case Rule::no_outline:
        case Rule::nothing_converted: return Severity::error;
        case Rule::skipped_panel:
        case Rule::shared_barcode:
        case Rule::empty_barcode:
        case Rule::missing_barcode:
        case Rule::outside_outline:
        case Rule::cutting_outline: return Severity::warning;
        case Rule::turned_over:
        case Rule::mirrored: return Severity::note;
    }
    return Severity::error;
}

std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::unusable_number: return "unusable_number";
        case Rule::zero_thickness: return "zero_thickness";
        case Rule::no_outline: return "no_outline";
        case Rule::nothing_converted: return "nothing_converted";
        case Rule::skipped_panel: return "skipped_panel";
        case Rule::shared_barcode: return "shared_barcode";
        case Rule::empty_barcode: return "empty_barcode";
        case Rule::missing_barcode: return "missing_barcode";
        case Rule::outside_outline: return "outside_outline";
        case Rule::cutting_outline: return "cutting_outline";
        case Rule::turned_over: return "turned_over";
        case Rule::mirrored: return "mirrored";
    }
    return "unknown";
}

Finding finding(Rule rule, std::string text) { return {rule, severity_of(rule), std::move(text)}; }

void order_by_severity(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return static_cast<int>(a.severity) < static_cast<int>(b.severity);
    });
}

std::vector<Finding> panel_findings(const PanelView& panel, bool outline_from_size) {
    std::vector<Finding> findings;
    // Read once for the header's check and for the thickest edge banding (0
    // when FBFace gives none).
    const FbFace fb_face = panel.fb_face ? read_fb_face(*panel.fb_face) : FbFace{};
    check_header(panel, fb_face, findings);
    check_thickness(panel, findings);
    if (panel.faces.empty()) add(findings, Rule::no_outline, "没有 PanelFace");
    const double banding = fb_face.largest;
    for (const FaceView& face : panel.faces) check_face(face, banding, outline_from_size, findings);
    order_by_severity(findings);
    return findings;
}

}  // namespace dravel::findings
