#pragma once

// The one rendering of findings, for every program: the operator's line
// (console, log, reason file, the preview's cards) and the JSON object, both
// from a finding's fields, and the words that name the same thing the same
// way everywhere.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "findings/job_findings.h"
#include "findings/panel_findings.h"

namespace dravel::findings {

inline constexpr std::string_view unnamed_panel = "（无名称）";
inline constexpr std::string_view no_barcode = "无条码";

// "错误", "警告", "说明".
std::string_view severity_word(Severity severity);
// "error", "warning", "note": for scripts and the page's classes.
std::string_view severity_key(Severity severity);
// "厚度为 0": a rule in the warnings' summary.
std::string_view rule_title(Rule rule);
// What the operator should do about a finding of the rule; empty for the
// notes, which need nothing done.
std::string_view rule_hint(Rule rule);

// "#12 [BC008] 左侧板", "#21 [无条码] （无名称）".
std::string panel_label(const PanelFindings& panel);

// What is wrong and what to do: "厚度 height 为 0 → 在设计软件中…".
std::string finding_text(const Finding& found);

// The JSON object of a finding of `panel` (null: the job's own):
// {"severity", "rule", "panel" (0 for the job), "barcode", "name", "text",
// "attribute", "value", "limit", "hint"}, absent facts as null.
void append_finding_json(std::string& out, const Finding& found, const PanelFindings* panel);

// How many finding lines a window shows of a job, and the page to point to
// for the rest.
struct LineCap {
    std::size_t lines = 0;  // 0: no cap
    std::string page;       // "a.html"
};

// One line per finding or group of equal findings (the same rule and facts
// on several panels), errors first; notes only when `verbose`. A job's
// findings stand alone; a panel's name the panel ("错误: #4 [B004] 底板: …").
// With a cap, the lines beyond it become one: "…还有 N 项，见 a.html".
std::vector<std::string> finding_lines(const JobFindings& job, bool verbose,
                                       const LineCap& cap = {});

// "需检查 N 项：跳过的板件 2 项、共用条码 3 项，可用 sontrak-view 查看",
// for the warnings, or "…，见 a.html" when `page` names the preview page
// already written; empty when there are none.
std::string warning_summary(const JobFindings& job, std::string_view page = {});

}  // namespace dravel::findings
