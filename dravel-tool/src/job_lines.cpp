#include "job_lines.h"

#include <map>
#include <tuple>

#include "base/json_text.h"
#include "base/output_text.h"

namespace dravel::tool {
namespace {

using findings::Finding;
using findings::JobFindings;
using findings::PanelFindings;
using findings::Rule;
using findings::Severity;

const char* severity_prefix(Severity severity) {
    switch (severity) {
        case Severity::error: return "错误: ";
        case Severity::warning: return "警告: ";
        case Severity::note: return "说明: ";
    }
    return "";
}

const char* severity_word(Severity severity) {
    switch (severity) {
        case Severity::error: return "error";
        case Severity::warning: return "warning";
        case Severity::note: return "note";
    }
    return "";
}

const char* rule_title(Rule rule) {
    switch (rule) {
        case Rule::unusable_number: return "无效数值";
        case Rule::zero_thickness: return "厚度为 0";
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

// Plates listed by label in a grouped line before the rest are only counted.
constexpr std::size_t labels_shown = 5;

// Equal findings of one rule and severity, in the order each first occurs,
// with the plates that have them (each plate once).
using Groups = std::vector<std::pair<const Finding*, std::vector<const PanelFindings*>>>;

Groups grouped(const JobFindings& job, Severity severity) {
    Groups groups;
    std::map<std::tuple<Rule, std::string_view>, std::size_t> group_of;
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) {
            if (found.severity != severity) continue;
            const auto [place, added] =
                group_of.try_emplace({found.rule, found.text}, groups.size());
            if (added) groups.push_back({&found, {}});
            std::vector<const PanelFindings*>& members = groups[place->second].second;
            if (members.empty() || members.back() != &panel) members.push_back(&panel);
        }
    }
    return groups;
}

std::string group_line(Severity severity, const Finding& found,
                       const std::vector<const PanelFindings*>& panels) {
    std::string line = severity_prefix(severity);
    if (panels.size() == 1) {
        line += findings::panel_label(*panels.front());
        line += ": ";
        line += found.text;
        return line;
    }
    line += found.text;
    line += ": ";
    for (std::size_t i = 0; i < panels.size() && i < labels_shown; ++i) {
        if (i > 0) line += "、";
        line += findings::panel_label(*panels[i]);
    }
    if (panels.size() > labels_shown) {
        line += " 等 ";
        line += integer_text(panels.size());
        line += " 块";
    }
    return line;
}

}  // namespace

std::vector<std::string> finding_lines(const JobFindings& job, bool verbose) {
    std::vector<std::string> lines;
    for (const Severity severity : {Severity::error, Severity::warning, Severity::note}) {
        if (severity == Severity::note && !verbose) break;
        for (const Finding& found : job.job) {
            if (found.severity == severity) lines.push_back(severity_prefix(severity) + found.text);
        }
        for (const auto& [found, panels] : grouped(job, severity)) {
            lines.push_back(group_line(severity, *found, panels));
        }
    }
    return lines;
}

std::string warning_summary(const JobFindings& job) {
    std::vector<std::pair<Rule, std::uint64_t>> by_rule;
    const auto add = [&](const Finding& found) {
        if (found.severity != Severity::warning) return;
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
    return "需检查 " + integer_text(total) + " 项：" + parts + "，可用 sontrak-view 查看";
}

std::string json_string(std::string_view text) {
    std::string quoted;
    append_json_string(quoted, text);
    return quoted;
}

std::string json_line(const std::string& path, const JobFindings& job) {
    const findings::JobCounts& counts = job.counts;
    std::string line = "{\"file\": " + json_string(path);
    line += ", \"panels\": " + integer_text(counts.panels);
    line += ", \"skipped\": " + integer_text(counts.skipped);
    line += ", \"errors\": " + integer_text(counts.errors);
    line += ", \"warnings\": " + integer_text(counts.warnings);
    line += ", \"notes\": " + integer_text(counts.notes);
    line += ", \"findings\": [";
    bool first = true;
    const auto add = [&](const Finding& found, const PanelFindings* panel) {
        if (!first) line += ", ";
        first = false;
        line += "{\"severity\": \"";
        line += severity_word(found.severity);
        line += "\", \"rule\": ";
        line += json_string(findings::rule_name(found.rule));
        line += ", \"panel\": ";
        line += integer_text(panel ? panel->number : 0);
        line += ", \"barcode\": ";
        line += json_string(panel ? std::string_view(panel->barcode) : std::string_view());
        line += ", \"name\": ";
        line += json_string(panel ? std::string_view(panel->name) : std::string_view());
        line += ", \"text\": ";
        line += json_string(found.text);
        line += '}';
    };
    for (const Finding& found : job.job) add(found, nullptr);
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) add(found, &panel);
    }
    line += "]}";
    return line;
}

}  // namespace dravel::tool
