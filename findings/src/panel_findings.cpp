#include "findings/panel_findings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "base/number_text.h"
#include "base/output_text.h"
#include "base/text_rules.h"
#include "findings/panel_geometry.h"

namespace dravel::findings {
namespace {

// What a Sontrak panel's parts are called in the format the job came in:
// a panel list knows its plate by height, width, depth, the points contour,
// holes, slottings and grooves, never by the production document's names.
struct Words {
    std::string_view width;
    std::string_view depth;
    std::string_view thickness;
    std::string_view cut_width;
    std::string_view cut_depth;
    std::string_view banding;
    std::string_view outline;
    std::string_view cutting_outline;
    std::string_view pl_outline;
    std::string_view cutting_pl_outline;
    std::string_view inner_line;
    std::string_view vertical_drill;
    std::string_view horizontal_drill;
    std::string_view slot;
    std::string_view front_face;
    std::string_view back_face;
    std::string_view vertex_value;
    std::string_view no_faces;
    std::string_view outline_from_size_cause;
};

constexpr Words document_words{
    "W",
    "D",
    "T",
    "CutWidth",
    "CutDepth",
    "FBFace",
    "OutLine",
    "CuttingOutLine",
    "PLOutLine",
    "CuttingPLOutLine",
    "PLInnerLine",
    "VerticalDrill",
    "HorizontalDrill",
    "Slot",
    "Face0",
    "Face5",
    " Value ",
    "没有 PanelFace",
    "（外轮廓在 y ≥ 0，孔槽在 y < 0：多为缺少 points 轮廓的板件）",
};

constexpr Words panel_list_words{
    "width",
    "depth",
    "height",
    "width 减去左右封边",
    "depth 减去前后封边",
    "bandings 封边",
    "points 轮廓",
    "开料轮廓（points 轮廓减去封边）",
    "points 轮廓",
    "开料轮廓（points 轮廓减去封边）",
    "groove 内部线",
    "hole 垂直孔",
    "hole 水平孔",
    "slotting/groove 槽",
    "正面",
    "反面",
    "位置",
    "没有生成任何面",
    "（板件没有 points 轮廓：按尺寸生成的轮廓在 y ≥ 0，孔槽在 y < 0）",
};

const Words& words_of(JobFormat format) {
    return format == JobFormat::panel_list ? panel_list_words : document_words;
}

std::string face_name(const Words& words, const FaceView& face) {
    if (face.index == "0") return std::string(words.front_face);
    if (face.index == "5") return std::string(words.back_face);
    return face_label(face);
}

std::string_view feature_word(const Words& words, FeatureKind kind) {
    switch (kind) {
        case FeatureKind::vertical_drill: return words.vertical_drill;
        case FeatureKind::horizontal_drill: return words.horizontal_drill;
        case FeatureKind::slot: return words.slot;
    }
    return words.vertical_drill;
}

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

// What a panel's checks share: where the findings go and the words of the
// job's format.
struct Checking {
    const Words& words;
    std::vector<Finding>& findings;

    void add(Rule rule, std::string text, std::string attribute = {}, std::string value = {},
             std::string limit = {}) const {
        findings.push_back(finding(rule, std::move(text), std::move(attribute), std::move(value),
                                   std::move(limit)));
    }
};

// One finding for each number of the header that is missing or unusable, so
// that each names its attribute and value.
void check_header(const PanelView& panel, const FbFace& fb_face, const Checking& check) {
    bool size_unusable = false;
    auto required = [&](std::string_view name, const std::optional<std::string>& value) {
        if (!value) {
            size_unusable = true;
            check.add(Rule::unusable_number, "缺少 " + std::string(name), std::string(name));
        } else if (!is_finite_number(*value)) {
            size_unusable = true;
            check.add(Rule::unusable_number,
                      "数值无效（无法读取或不是有限数）: " + bad_value(name, *value),
                      std::string(name), *value);
        }
    };
    auto optional = [&](std::string_view name, const std::optional<std::string>& value) {
        if (value && !is_finite_number(*value)) {
            check.add(Rule::unusable_number,
                      "数值无效（无法读取或不是有限数）: " + bad_value(name, *value),
                      std::string(name), *value);
        }
    };
    required(check.words.width, panel.width);
    required(check.words.depth, panel.depth);
    required(check.words.thickness, panel.thickness);
    // A panel list has no cut sizes of its own: they follow from its size,
    // whose own finding says it all.
    if (&check.words == &document_words || !size_unusable) {
        optional(check.words.cut_width, panel.cut_width);
        optional(check.words.cut_depth, panel.cut_depth);
    }
    if (panel.fb_face && !fb_face.usable) {
        check.add(
            Rule::unusable_number,
            "数值无效（无法读取或不是有限数）: " + bad_value(check.words.banding, *panel.fb_face),
            std::string(check.words.banding), *panel.fb_face);
    }
}

// A panel without thickness cannot be machined to depth; T="0" reads as a
// number and would pass every other check. A size below 0 comes from a
// design program's fault and would reach the machines as it is.
void check_sizes(const PanelView& panel, const Checking& check) {
    const bool from_panel_list = &check.words == &panel_list_words;
    // A panel list's unreadable number reads as 0, which is what it shows.
    const std::string read_as_zero = from_panel_list ? "（缺失或无法读取也按 0 计）" : "";
    if (panel.thickness) {
        const std::optional<double> thickness = parse_number(*panel.thickness);
        if (thickness && *thickness == 0) {
            check.add(Rule::zero_thickness,
                      "厚度 " + std::string(check.words.thickness) + " 为 0" + read_as_zero,
                      std::string(check.words.thickness), *panel.thickness, "> 0");
        }
    }
    const auto negative = [&](std::string_view what, std::string_view name,
                              const std::optional<std::string>& value) {
        if (!value) return;
        const std::optional<double> number = parse_number(*value);
        if (!number || !(*number < 0)) return;
        check.add(Rule::negative_size,
                  std::string(what) + " " + std::string(name) + " 为负数: " + *value,
                  std::string(name), *value, "> 0");
    };
    negative("宽度", check.words.width, panel.width);
    negative("深度", check.words.depth, panel.depth);
    negative("厚度", check.words.thickness, panel.thickness);
}

// The checks below name what they judge only when they find something: a
// job has tens of thousands of paths and features, nearly all in order.
// `label()` gives the name.
template <class Label>
void check_unreadable(const Label& label, const VertexPath& path, const Checking& check) {
    if (path.unreadable.empty()) return;
    const std::string name = label();
    check.add(Rule::unusable_number,
              name + ": " + integer_text(path.unreadable.size()) + " 个顶点的" +
                  std::string(check.words.vertex_value) + "无法读取，第一个为 '" +
                  path.unreadable.front().value + "'",
              name, path.unreadable.front().value);
}

std::string feature_label(const Words& words, const FaceView& face, const Feature& feature) {
    std::string label = face_name(words, face);
    label += ' ';
    label += feature_word(words, feature.kind);
    label += " '";
    label += feature.name;
    label += '\'';
    return label;
}

// Depths are not drawn, but the machines use them.
template <class Label>
void check_depths(const Label& label, const std::vector<AttributeText>& attributes,
                  const Checking& check) {
    for (const char* name : {"Depth", "Size_z"}) {
        const AttributeText* attribute = find_attribute(attributes, name);
        if (attribute != nullptr && !is_finite_number(attribute->value)) {
            const std::string subject = label();
            check.add(Rule::unusable_number,
                      subject + ": " + name + " '" + attribute->value + "' 不是有限数",
                      subject + " " + name, attribute->value);
        }
    }
}

// A plate without contour gets a rectangle from y 0 up to its depth, while
// its machining keeps y from 0 down: say so where the conversion built that
// rectangle and it explains the finding.
std::string usual_cause(const Words& words, const Box& box, Point outside, bool outline_from_size) {
    if (outline_from_size && box.min_y > -outline_tolerance && box.max_y > outline_tolerance &&
        outside.y < -outline_tolerance) {
        return std::string(words.outline_from_size_cause);
    }
    return "";
}

template <class Label>
void check_inner_line(const Label& label, const VertexPath& line, const Box* area,
                      bool outline_from_size, const Checking& check) {
    check_unreadable(label, line, check);
    check_depths(label, line.attributes, check);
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
    const std::string name = label();
    check.add(Rule::outside_outline,
              name + ": " + integer_text(outside) + " 个顶点在外轮廓范围之外，第一个位于 " +
                  point_text(first->point) + "，最远超出 " + shown(farthest) +
                  usual_cause(check.words, *area, first->point, outline_from_size),
              name, shown(farthest), shown(outline_tolerance));
}

void check_cutting_outline(const std::string& face, const FaceView& view, double banding,
                           const Checking& check) {
    if (!view.cutting_outline || !view.cutting_outline->unreadable.empty()) return;
    const std::vector<PathVertex>& cutting = view.cutting_outline->vertices;
    const std::string name = face + " " + std::string(check.words.cutting_outline);
    if (cutting.empty()) {
        check.add(Rule::cutting_outline, name + " 没有顶点，开料轮廓缺失", name);
        return;
    }
    const double allowed = banding + banding_rounding + outline_tolerance;
    const double departure = cutting_departure(view.outline->vertices, cutting, allowed);
    if (departure > 0) {
        check.add(Rule::cutting_outline,
                  name + " 偏离 " + std::string(check.words.outline) + " " + shown(departure) +
                      "，超过该板最厚的封边 " + shown(banding) + "（" +
                      std::string(check.words.banding) + "）",
                  name, shown(departure), shown(banding + banding_rounding));
    }
}

void check_face(const FaceView& face, double banding, bool outline_from_size,
                const Checking& check) {
    const Words& words = check.words;
    const std::string label = face_name(words, face);
    const bool has_outline = face.outline && !face.outline->vertices.empty();
    if (!has_outline) {
        check.add(Rule::no_outline,
                  label + " 没有外轮廓（" + std::string(words.outline) + "），此面无法检查",
                  label + " " + std::string(words.outline));
    }
    const std::optional<Box> outline_box =
        has_outline ? std::optional<Box>(box_of(face.outline->vertices)) : std::nullopt;
    const Box* box = outline_box ? &*outline_box : nullptr;

    auto unreadable = [&](const std::optional<VertexPath>& path, std::string_view name) {
        if (path) check_unreadable([&] { return label + " " + std::string(name); }, *path, check);
    };
    unreadable(face.outline, words.outline);
    unreadable(face.cutting_outline, words.cutting_outline);
    // A panel list's contour gives both outlines of a face: said once.
    if (&words == &document_words) {
        unreadable(face.pl_outline, words.pl_outline);
        unreadable(face.cutting_pl_outline, words.cutting_pl_outline);
    }
    if (has_outline) check_cutting_outline(label, face, banding, check);
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        check_inner_line(
            [&] { return label + " " + std::string(words.inner_line) + " " + integer_text(i + 1); },
            face.inner_lines[i], box, outline_from_size, check);
    }
    const Feature* first_outside = nullptr;
    std::size_t outside = 0;
    double farthest = 0;
    for (const Feature& feature : face.features) {
        const auto name = [&] { return feature_label(words, face, feature); };
        if (!feature.problem.empty()) {
            const std::string subject = name();
            check.add(Rule::unusable_number, subject + ": " + feature.problem, subject);
            continue;
        }
        check_depths(name, feature.attributes, check);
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
    const std::string first_name = feature_label(words, face, *first_outside);
    const std::string first = first_name + " 位于 " + point_text(first_outside->position);
    std::string text = outside == 1 ? first + "，超出外轮廓范围 " + shown(farthest)
                                    : label + ": " + integer_text(outside) +
                                          " 个孔槽超出外轮廓范围，最远超出 " + shown(farthest) +
                                          "，第一个为 " + first.substr(label.size() + 1);
    check.add(Rule::outside_outline,
              text + usual_cause(words, *box, first_outside->position, outline_from_size),
              outside == 1 ? first_name : label, shown(farthest), shown(outline_tolerance));
}

}  // namespace

Severity severity_of(Rule rule) {
    switch (rule) {
        case Rule::unusable_number:
        case Rule::zero_thickness:
        case Rule::negative_size:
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
        case Rule::negative_size: return "negative_size";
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

Finding finding(Rule rule, std::string text, std::string attribute, std::string value,
                std::string limit) {
    return {rule,
            severity_of(rule),
            std::move(text),
            std::move(attribute),
            std::move(value),
            std::move(limit)};
}

void order_by_severity(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return static_cast<int>(a.severity) < static_cast<int>(b.severity);
    });
}

std::vector<Finding> panel_findings(const PanelView& panel, JobFormat format,
                                    bool outline_from_size) {
    std::vector<Finding> findings;
    const Checking check{words_of(format), findings};
    // Read once for the header's check and for the thickest edge banding (0
    // when FBFace gives none).
    const FbFace fb_face = panel.fb_face ? read_fb_face(*panel.fb_face) : FbFace{};
    check_header(panel, fb_face, check);
    check_sizes(panel, check);
    if (panel.faces.empty()) check.add(Rule::no_outline, std::string(check.words.no_faces));
    const double banding = fb_face.largest;
    for (const FaceView& face : panel.faces) check_face(face, banding, outline_from_size, check);
    order_by_severity(findings);
    return findings;
}

}  // namespace dravel::findings
