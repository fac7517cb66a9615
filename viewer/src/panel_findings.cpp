/*
 * Checks a panel's written numbers and geometry and reports what it finds as Chinese texts graded
 * error or warning. A panel passes from its header values to its faces, where each face reduces
 * its outline to a box against which inner lines and features are measured. The thickest banding
 * read from FBFace is worked out once per panel and sets how far a cutting outline may depart from
 * the outline. The checks append to one shared list, which is sorted errors first after the last
 * face. The comparison of barcodes across panels comes after that, since it needs the whole set of
 * panels.
 */
#include "panel_findings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "panel_geometry.h"
#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/values.h"

namespace dravel::view {
namespace {

// FBFace keeps one decimal of each banding, so the true value may be up to
// half a tenth thicker than written.
constexpr double fb_face_rounding = 0.05;

std::string count_text(std::size_t count) { return integer_text(static_cast<std::int64_t>(count)); }

// Distances and positions with at most three decimals; adding 0 turns "-0"
// into 0, since a reader gains nothing from the sign of zero.
std::string shown(double value) {
    // Non-finite values are answered before rounding: positive infinity shows as ∞, the rest as
    // NaN. A finite -0.0001 rounds to -0 and the added 0 shows it as "0".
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

// Text that parses to infinity or NaN fails here just like text that does not parse, so callers
// need only one test for "usable".
bool is_finite_number(std::string_view text) {
    const std::optional<double> value = parse_number(text);
    return value && std::isfinite(*value);
}

// Returns the first attribute with that name, or null when there is none. The pointer refers into
// the given vector and holds only while that vector is unchanged.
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

// The space-separated parts of FBFace (front, back, left, right), each
// nothing when it is not a finite number.
std::vector<std::optional<double>> fb_face_values(std::string_view text) {
    std::vector<std::optional<double>> values;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        // An end of 0 means a leading or doubled space, which is skipped rather than counted as a
        // part: "1.0  x 0.5" gives 1.0, nothing, 0.5. An unreadable part still takes its place, so
        // the size of the result tells how many parts were written.
        if (end > 0) {
            const std::optional<double> value = parse_number(text.substr(0, end));
            values.push_back(value && std::isfinite(*value) ? value : std::nullopt);
        }
        // Drops the part and the space behind it. The last part has no space after it, so end + 1
        // would be one past the size and must be capped, because remove_prefix may not exceed the
        // length.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return values;
}

void add(std::vector<Finding>& findings, Severity severity, std::string text) {
    findings.push_back({severity, std::move(text)});
}

// Gathers the header problems into a single error, so a panel with several bad numbers gets one
// line. W, D and T must be present and finite; CutWidth, CutDepth and FBFace may be absent but
// must be usable when written.
void check_header(const PanelView& panel, std::vector<Finding>& findings) {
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
    if (panel.fb_face) {
        const std::vector<std::optional<double>> bandings = fb_face_values(*panel.fb_face);
        // FBFace needs exactly four parts, each a finite number. Three good numbers fail on the
        // count, four parts with one unreadable fail on the search, and both quote the whole
        // attribute.
        if (bandings.size() != 4 ||
            std::find(bandings.begin(), bandings.end(), std::nullopt) != bandings.end()) {
            problems.push_back(bad_value("FBFace", *panel.fb_face));
        }
    }
    if (problems.empty()) return;
    std::string text = "数值无效（缺失、无法读取或不是有限数）: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) text += "、";
        text += problems[i];
    }
    add(findings, Severity::error, std::move(text));
}

// One error per path, giving the number of unreadable vertices and quoting only the first, so a
// path full of bad values does not flood the list.
void check_unreadable(const std::string& label, const VertexPath& path,
                      std::vector<Finding>& findings) {
    if (path.unreadable.empty()) return;
    add(findings, Severity::error,
        label + ": " + count_text(path.unreadable.size()) + " 个顶点的 Value 无法读取，第一个为 '" +
            path.unreadable.front() + "'");
}

std::string feature_label(const FaceView& face, const Feature& feature) {
    return face_label(face) + " " + element_name(feature.kind) + " '" + feature.name + "'";
}

// Depths are not drawn, but the machines use them.
void check_depths(const std::string& label, const std::vector<AttributeText>& attributes,
                  std::vector<Finding>& findings) {
    // Either attribute may be missing without a finding; only a written value that is not a finite
    // number is an error.
    for (const char* name : {"Depth", "Size_z"}) {
        const AttributeText* attribute = find_attribute(attributes, name);
        if (attribute != nullptr && !is_finite_number(attribute->value)) {
            add(findings, Severity::error,
                label + ": " + name + " '" + attribute->value + "' 不是有限数");
        }
    }
}

// A plate without contour gets a rectangle from y 0 up to its depth, while
// its machining keeps y from 0 down: say so where it fits, it is the usual
// cause of machining outside the outline.
std::string usual_cause(const Box& box, Point outside) {
    // The box must start at about y 0 and reach above it, and the point must lie below it. A box
    // from y 0 to 600 with a point at y -50 gets the hint when the tolerance is under 50; a box
    // from y -600 to 0 does not.
    if (box.min_y > -outline_tolerance && box.max_y > outline_tolerance &&
        outside.y < -outline_tolerance) {
        return "（外轮廓在 y ≥ 0，孔槽在 y < 0：多为缺少 points 轮廓的板件）";
    }
    return "";
}

// Reports unreadable values and bad depths even when area is null, which is how the caller says
// the face has no outline. The position test then sums up the outside vertices in one warning with
// their count, the first one and the greatest distance.
void check_inner_line(const std::string& label, const VertexPath& line, const Box* area,
                      std::vector<Finding>& findings) {
    check_unreadable(label, line, findings);
    check_depths(label, line.attributes, findings);
    if (area == nullptr) return;
    std::size_t outside = 0;
    double farthest = 0;
    const PathVertex* first = nullptr;
    for (const PathVertex& vertex : line.vertices) {
        const double distance = distance_outside(*area, vertex.point);
        // Written as a negated "greater than" so that a NaN distance, for which comparisons are
        // false, is skipped and never becomes the first or farthest vertex.
        if (!(distance > outline_tolerance)) continue;
        if (first == nullptr) first = &vertex;
        ++outside;
        farthest = std::max(farthest, distance);
    }
    if (first == nullptr) return;
    add(findings, Severity::warning,
        label + ": " + count_text(outside) + " 个顶点在外轮廓范围之外，第一个位于 " +
            point_text(first->point) + "，最远超出 " + shown(farthest) +
            usual_cause(*area, first->point));
}

void check_cutting_outline(const std::string& label, const FaceView& face, double banding,
                           std::vector<Finding>& findings) {
    // With unreadable vertices the path is incomplete, and those are already reported as an error,
    // so a comparison would only measure the gaps.
    if (!face.cutting_outline || !face.cutting_outline->unreadable.empty()) return;
    const std::vector<PathVertex>& cutting = face.cutting_outline->vertices;
    if (cutting.empty()) {
        add(findings, Severity::warning, label + " CuttingOutLine 没有顶点，开料轮廓缺失");
        return;
    }
    // The cutting outline may differ by the thickest banding plus rounding and tolerance. With a
    // banding of 1.0 the limit is 1.05 plus outline_tolerance, yet the message below quotes the
    // plain 1.0 that FBFace gives.
    const double allowed = banding + fb_face_rounding + outline_tolerance;
    const double departure = cutting_departure(face.outline->vertices, cutting, allowed);
    if (departure > 0) {
        add(findings, Severity::warning,
            label + " CuttingOutLine 偏离 OutLine " + shown(departure) + "，超过该板最厚的封边 " +
                shown(banding) + "（FBFace）");
    }
}

// Collects the findings of one face. A missing outline is an error but does not end the checks:
// unreadable vertices, bad depths and feature problems are still reported, and only the tests that
// need the box are left out.
void check_face(const FaceView& face, double banding, std::vector<Finding>& findings) {
    const std::string label = face_label(face);
    const bool has_outline = face.outline && !face.outline->vertices.empty();
    if (!has_outline)
        add(findings, Severity::error, label + " 没有外轮廓（OutLine），此面无法检查");
    const std::optional<Box> outline_box =
        has_outline ? std::optional<Box>(box_of(face.outline->vertices)) : std::nullopt;
    // Null stands for "no outline". The pointer refers to the local optional above, so it must not
    // outlive this call.
    const Box* box = outline_box ? &*outline_box : nullptr;

    auto unreadable = [&](const std::optional<VertexPath>& path, const char* name) {
        if (path) check_unreadable(label + " " + name, *path, findings);
    };
    unreadable(face.outline, "OutLine");
    unreadable(face.cutting_outline, "CuttingOutLine");
    unreadable(face.pl_outline, "PLOutLine");
    unreadable(face.cutting_pl_outline, "CuttingPLOutLine");
    if (has_outline) check_cutting_outline(label, face, banding, findings);
    // Inner lines are numbered from 1 in the text, in the order the face holds them.
    for (std::size_t i = 0; i < face.inner_lines.size(); ++i) {
        check_inner_line(label + " PLInnerLine " + count_text(i + 1), face.inner_lines[i], box,
                         findings);
    }
    const Feature* first_outside = nullptr;
    std::size_t outside = 0;
    double farthest = 0;
    for (const Feature& feature : face.features) {
        const std::string name = feature_label(face, feature);
        // A feature with a problem gets that one error and no further checks, so its depth and
        // position are not judged.
        if (!feature.problem.empty()) {
            add(findings, Severity::error, name + ": " + feature.problem);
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
                                    : label + ": " + count_text(outside) +
                                          " 个孔槽超出外轮廓范围，最远超出 " + shown(farthest) +
                                          "，第一个为 " + first.substr(label.size() + 1);
    // The box is not null here, since first_outside is set only after the null test in the loop.
    add(findings, Severity::warning, text + usual_cause(*box, first_outside->position));
}

// The thickest edge banding that FBFace gives, 0 when it gives none.
double largest_banding(const PanelView& panel) {
    // Starting at 0 means unreadable parts and negative numbers never lower the result: "1.0 1.0
    // 0.5 2.0" gives 2.0.
    double largest = 0;
    if (!panel.fb_face) return largest;
    for (const std::optional<double>& value : fb_face_values(*panel.fb_face)) {
        if (value) largest = std::max(largest, *value);
    }
    return largest;
}

// The partition is stable, so errors keep their order among themselves, and so do warnings,
// following the faces.
void errors_first(std::vector<Finding>& findings) {
    std::stable_partition(findings.begin(), findings.end(), [](const Finding& finding) {
        return finding.severity == Severity::error;
    });
}

// "#3、#7、#9 等": the other panels that carry the same barcode, a few by number.
std::string other_holders(const std::vector<PanelView>& panels,
                          const std::vector<std::size_t>& holders, std::size_t self) {
    constexpr std::size_t named_at_most = 5;
    std::string others;
    std::size_t named = 0;
    for (std::size_t j : holders) {
        if (j == self) continue;
        // The mark for "and more" is added only when a further holder really follows. Six others
        // give five numbers and the mark; exactly five give the numbers alone.
        if (named == named_at_most) {
            others += " 等";
            break;
        }
        others += named++ == 0 ? "#" : "、#";
        others += count_text(panels[j].number);
    }
    return others;
}

}  // namespace

// Sorting comes last because the header and face checks append errors and warnings mixed together.
std::vector<Finding> panel_findings(const PanelView& panel) {
    std::vector<Finding> findings;
    check_header(panel, findings);
    if (panel.faces.empty()) add(findings, Severity::error, "没有 PanelFace");
    const double banding = largest_banding(panel);
    for (const FaceView& face : panel.faces) check_face(face, banding, findings);
    errors_first(findings);
    return findings;
}

std::vector<std::vector<Finding>> findings_of(const std::vector<PanelView>& panels) {
    std::vector<std::vector<Finding>> findings;
    findings.reserve(panels.size());
    // The keys are views of the barcode texts, so the panels' texts must stay in place while the
    // map is used. The values are indexes into panels, which match the indexes of findings.
    std::map<std::string_view, std::vector<std::size_t>> holders;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        findings.push_back(panel_findings(panels[i]));
        // Panels without a barcode are not grouped, or they would be reported as sharing one.
        if (!panels[i].barcode0.empty()) holders[panels[i].barcode0].push_back(i);
    }
    for (const auto& [barcode, panel_indexes] : holders) {
        if (panel_indexes.size() < 2) continue;
        for (std::size_t i : panel_indexes) {
            // Appending after panel_findings has sorted its list keeps errors first, because these
            // are warnings. Three panels with one barcode get a warning each, speaking of 2
            // others.
            add(findings[i], Severity::warning,
                "条码 Barcode0 '" + std::string(barcode) + "' 与另外 " +
                    count_text(panel_indexes.size() - 1) +
                    " 块板件相同: " + other_holders(panels, panel_indexes, i));
        }
    }
    return findings;
}

}  // namespace dravel::view
