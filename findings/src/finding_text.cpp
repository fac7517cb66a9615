/*
 * Turns judged findings into what operators and scripts read: text lines, a one-line warning
 * summary and JSON objects. Text lines go severity by severity, job-wide findings first, and equal
 * findings on several panels are folded into one line. The JSON and the summary do no such
 * folding: one object is written per finding, and the summary counts a warning once for each panel
 * that has it. The hint after the arrow comes from the rule alone, so a finding does not carry it.
 */
#include "findings/finding_text.h"

#include <map>
#include <tuple>
#include <utility>

#include "base/json_text.h"
#include "base/output_text.h"

namespace dravel::findings {
namespace {

// Panels listed by label in a grouped line before the rest are only counted.
constexpr std::size_t labels_shown = 5;

// Equal findings of one severity, in the order each first occurs, with the
// panels that have them (each panel once).
using Groups = std::vector<std::pair<const Finding*, std::vector<const PanelFindings*>>>;

// The groups point into `job`, and the map's keys are views of its strings, so `job` must stay
// alive and unchanged while the result is in use. Severity is not part of the key because the loop
// lets through one severity only.
Groups grouped(const JobFindings& job, Severity severity) {
    using Facts =
        std::tuple<Rule, std::string_view, std::string_view, std::string_view, std::string_view>;
    Groups groups;
    std::map<Facts, std::size_t> group_of;
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) {
            if (found.severity != severity) continue;
            // The value offered is the index a new group would get. When the facts are already
            // known, try_emplace leaves the stored index as it is, so `place` leads to the right
            // group in both cases.
            const auto [place, added] = group_of.try_emplace(
                Facts{found.rule, found.text, found.attribute, found.value, found.limit},
                groups.size());
            if (added) groups.push_back({&found, {}});
            std::vector<const PanelFindings*>& members = groups[place->second].second;
            // Panels are visited one after another, so a panel that has the same finding twice can
            // only be the last member; comparing with that one is enough to list it once.
            if (members.empty() || members.back() != &panel) members.push_back(&panel);
        }
    }
    return groups;
}

// Adds nothing, not even the arrow, for a rule without a hint.
void append_hint(std::string& line, const Finding& found) {
    const std::string_view hint = rule_hint(found.rule);
    if (hint.empty()) return;
    line += " → ";
    line += hint;
}

// With one panel the label comes first and the text follows; with several the shared text comes
// first, then the labels. The hint ends the line either way, through finding_text in the first
// case and append_hint in the second. `panels` is never empty here, as a group is created together
// with its first member.
std::string group_line(const Finding& found, const std::vector<const PanelFindings*>& panels) {
    std::string line(severity_word(found.severity));
    line += ": ";
    if (panels.size() == 1) {
        line += panel_label(*panels.front());
        line += ": ";
        line += finding_text(found);
        return line;
    }
    line += found.text;
    line += ": ";
    for (std::size_t i = 0; i < panels.size() && i < labels_shown; ++i) {
        if (i > 0) line += "、";
        line += panel_label(*panels[i]);
    }
    // The number is the total, not the remainder: with 7 panels, five labels are followed by " 等 7
    // 块".
    if (panels.size() > labels_shown) {
        line += " 等 ";
        line += integer_text(panels.size());
        line += " 块";
    }
    append_hint(line, found);
    return line;
}

// An empty field becomes JSON null, so a script never meets an empty string in its place.
void append_text_or_null(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += "null";
    } else {
        append_json_string(out, text);
    }
}

}  // namespace

std::string_view severity_word(Severity severity) {
    switch (severity) {
        case Severity::error: return "错误";
        case Severity::warning: return "警告";
        case Severity::note: return "说明";
    }
    return "";
}

std::string_view severity_key(Severity severity) {
    switch (severity) {
        case Severity::error: return "error";
        case Severity::warning: return "warning";
        case Severity::note: return "note";
    }
    return "";
}

std::string_view rule_title(Rule rule) {
    switch (rule) {
        case Rule::unusable_number: return "无效数值";
        case Rule::zero_thickness: return "厚度为 0";
        case Rule::negative_size: return "尺寸为负数";
        case Rule::no_outline: return "缺少轮廓";
        case Rule::nothing_converted: return "没有转换出板件";
        case Rule::skipped_panel: return "跳过的板件";
        case Rule::shared_barcode: return "共用条码";
        case Rule::empty_barcode: return "缺少条码";
        case Rule::missing_barcode: return "条码没有对应的板件";
        case Rule::outside_outline: return "加工超出轮廓";
        case Rule::cutting_outline: return "切割轮廓偏差";
        case Rule::turned_over: return "翻面";
        case Rule::mirrored: return "镜像";
    }
    return "";
}

std::string_view rule_hint(Rule rule) {
    switch (rule) {
        case Rule::unusable_number: return "在设计软件中改正这个数值后重新导出";
        case Rule::zero_thickness: return "在设计软件中设置这块板的厚度后重新导出";
        case Rule::negative_size: return "在设计软件中把这块板的尺寸改为正数后重新导出";
        case Rule::no_outline: return "在设计软件中给这块板画出轮廓后重新导出";
        case Rule::nothing_converted:
            return "确认文件是完整导出的板件清单，并且板件设置了宽度和深度";
        case Rule::skipped_panel: return "需要这块板时，在设计软件中设置它的宽度和深度后重新导出";
        case Rule::shared_barcode: return "在设计软件中给每块板设置各自的条码后重新导出";
        case Rule::empty_barcode: return "在设计软件中给这块板设置条码后重新导出";
        case Rule::missing_barcode: return "检查条码是否输错，或是否选错了文件";
        case Rule::outside_outline:
            return "在预览页面中查看这块板，在设计软件中改正孔槽位置或轮廓后重新导出";
        case Rule::cutting_outline:
            return "在预览页面中对比开料轮廓和外轮廓，确认封边厚度后重新导出";
        // Notes describe what the conversion did and ask nothing of the operator, so the line gets
        // no arrow and the JSON hint is null.
        case Rule::turned_over:
        case Rule::mirrored: return "";
    }
    return "";
}

std::string panel_label(const PanelFindings& panel) {
    // Appended piece by piece: GCC 12 reports a false -Wrestrict for a literal
    // followed by "+ temporary string".
    std::string label = "#";
    label += integer_text(panel.number);
    label += " [";
    label += panel.barcode.empty() ? no_barcode : std::string_view(panel.barcode);
    label += "] ";
    label += panel.name.empty() ? unnamed_panel : std::string_view(panel.name);
    return label;
}

std::string finding_text(const Finding& found) {
    std::string text = found.text;
    append_hint(text, found);
    return text;
}

// Appends one object and no separator; the caller joins several. A null `panel` stands for a
// finding about the whole job, written as panel 0 with null barcode and name.
void append_finding_json(std::string& out, const Finding& found, const PanelFindings* panel) {
    out += "{\"severity\": \"";
    // Goes out between literal quotes without escaping, which holds as long as the keys stay plain
    // words.
    out += severity_key(found.severity);
    out += "\", \"rule\": ";
    append_json_string(out, rule_name(found.rule));
    out += ", \"panel\": ";
    out += integer_text(panel != nullptr ? panel->number : 0);
    out += ", \"barcode\": ";
    append_text_or_null(out, panel != nullptr ? std::string_view(panel->barcode) : "");
    out += ", \"name\": ";
    append_text_or_null(out, panel != nullptr ? std::string_view(panel->name) : "");
    out += ", \"text\": ";
    append_json_string(out, found.text);
    out += ", \"attribute\": ";
    append_text_or_null(out, found.attribute);
    out += ", \"value\": ";
    append_text_or_null(out, found.value);
    out += ", \"limit\": ";
    append_text_or_null(out, found.limit);
    out += ", \"hint\": ";
    append_text_or_null(out, rule_hint(found.rule));
    out += '}';
}

// Notes appear only when `verbose`. A cap of 0 lines means no limit.
std::vector<std::string> finding_lines(const JobFindings& job, bool verbose, const LineCap& cap) {
    std::vector<std::string> lines;
    for (const Severity severity : {Severity::error, Severity::warning, Severity::note}) {
        // Notes come last in the list, so leaving the loop here skips nothing else.
        if (severity == Severity::note && !verbose) break;
        for (const Finding& found : job.job) {
            if (found.severity != severity) continue;
            std::string line(severity_word(severity));
            line += ": ";
            line += finding_text(found);
            lines.push_back(std::move(line));
        }
        for (const auto& [found, panels] : grouped(job, severity)) {
            lines.push_back(group_line(*found, panels));
        }
    }
    // The line that points to the rest takes the place of one more finding:
    // a window of `cap.lines` lines never shows more.
    if (cap.lines > 0 && lines.size() > cap.lines) {
        // With 12 lines and a cap of 10, 9 are kept and the last line reports 3 more, which makes
        // 10. With a cap of 1 only the pointing line remains. The count is of lines, so a grouped
        // finding counts once however many panels it has.
        const std::size_t kept = cap.lines - 1;
        std::string rest = "…还有 ";
        rest += integer_text(lines.size() - kept);
        rest += " 项";
        if (!cap.page.empty()) {
            rest += "，见 ";
            rest += cap.page;
        }
        lines.resize(kept);
        lines.push_back(std::move(rest));
    }
    return lines;
}

// Returns an empty string when the job has no warnings. A shared barcode on 3 panels adds 3 to the
// total here, though finding_lines shows it as one line.
std::string warning_summary(const JobFindings& job, std::string_view page) {
    std::vector<std::pair<Rule, std::uint64_t>> by_rule;
    const auto add = [&](const Finding& found) {
        if (found.severity != Severity::warning) return;
        // A linear search keeps the rules in the order they first occur, and the list holds at
        // most one entry per rule.
        for (auto& [rule, count] : by_rule) {
            if (rule == found.rule) {
                ++count;
                return;
            }
        }
        by_rule.emplace_back(found.rule, 1);
    };
    for (const Finding& found : job.job) add(found);
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) add(found);
    }
    if (by_rule.empty()) return {};
    std::uint64_t total = 0;
    std::string parts;
    for (const auto& [rule, count] : by_rule) {
        total += count;
        if (!parts.empty()) parts += "、";
        parts += rule_title(rule);
        parts += ' ';
        parts += integer_text(count);
        parts += " 项";
    }
    std::string summary = "需检查 " + integer_text(total) + " 项：" + parts;
    if (page.empty()) {
        summary += "，可用 sontrak-view 查看";
    } else {
        summary += "，见 ";
        summary += page;
    }
    return summary;
}

}  // namespace dravel::findings
