/*
 * Collects the findings of a whole job while its panels are converted. `start` fixes the
 * direction, on which the attribute names and the format's wording depend, so it comes before any
 * panel; each panel is then judged alone and recorded with its skip, barcode and conversion notes.
 * `finish` comes last, since shared barcodes and a job without converted panels show only once
 * every panel is known; it also sorts, counts and hands the result over.
 */
#include "findings/job_findings.h"

#include <utility>
#include <variant>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "dravel/panel_source.h"
#include "dravel/sontrak_panel.h"

namespace dravel::findings {
namespace {

// A forward job starts from a panel list; otherwise the input is the production document itself.
JobFormat format_of(Direction direction) {
    return direction == Direction::forward ? JobFormat::panel_list : JobFormat::production_document;
}

// A failed conversion gets no attribute or value. Otherwise the finding names the zero size in the
// input's own words: a forward panel with only its width at 0 yields attribute "width", one with
// both at 0 yields "width depth".
Finding skip_finding(const PanelReport& report, Direction direction) {
    if (report.outcome == PanelOutcome::failed)
        return finding(Rule::skipped_panel, "转换失败，未生成板件");
    const bool forward = direction == Direction::forward;
    const char* width = forward ? "width" : "W";
    const char* depth = forward ? "depth" : "D";
    std::string zero;
    std::string attribute;
    if (report.zero_width && report.zero_depth) {
        zero = std::string("宽度 ") + width + " 和深度 " + depth + " 都为 0";
        attribute = std::string(width) + " " + depth;
    } else {
        zero = std::string(report.zero_width ? "宽度 " : "深度 ") +
               (report.zero_width ? width : depth) + " 为 0";
        attribute = report.zero_width ? width : depth;
    }
    return finding(Rule::skipped_panel, "尺寸为 0，未转换：" + zero + "（缺失或无法读取也按 0 计）",
                   std::move(attribute), "0", "> 0");
}

// The barcode the panel carries itself, as the machines get it: a
// plate's numbercode, a PanelProduc's Barcode0.
std::string own_barcode(const PanelReport& report, Direction direction) {
    return std::string(trim_text(
        source_value(report, direction == Direction::forward ? "numbercode" : "Barcode0")));
}

}  // namespace

// Gives nothing for the remaining kinds, such as OutlineFromSizeNote, which judge_alone passes to
// panel_findings as a flag instead.
std::optional<Finding> note_finding(const PanelNote& note) {
    if (std::holds_alternative<TurnedOverShelfNote>(note)) {
        return finding(Rule::turned_over, "垂直孔全在反面，整板翻面（层板：X 镜像）");
    }
    if (std::holds_alternative<TurnedOverUprightNote>(note)) {
        return finding(Rule::turned_over, "垂直孔全在反面，整板翻面（立板：轮廓和孔槽 Y 镜像）");
    }
    if (std::holds_alternative<BackMirroredNote>(note)) {
        return finding(Rule::mirrored, "反面孔槽 X 镜像 (width−x)");
    }
    if (std::holds_alternative<MachinedBothFacesNote>(note)) {
        return finding(Rule::mirrored, "双面都有垂直孔，反面不做 Y 镜像");
    }
    return std::nullopt;
}

namespace {

template <class Note>
bool has_note(const PanelReport& report) {
    for (const PanelNote& note : report.notes) {
        if (std::holds_alternative<Note>(note)) return true;
    }
    return false;
}

// Adds to `counts` without resetting it, so that count_findings can total the job and its panels
// in turn.
void count(const std::vector<Finding>& findings, JobCounts& counts) {
    for (const Finding& found : findings) {
        switch (found.severity) {
            case Severity::error: ++counts.errors; break;
            case Severity::warning: ++counts.warnings; break;
            case Severity::note: ++counts.notes; break;
        }
    }
}

}  // namespace

JobChecker::JobChecker() = default;
JobChecker::JobChecker(JobChecker&&) noexcept = default;
JobChecker& JobChecker::operator=(JobChecker&&) noexcept = default;
JobChecker::~JobChecker() = default;

// `selected` only reserves space. Requested barcodes that name no panel belong to no panel entry,
// so they become findings of the job.
Result<void> JobChecker::start(const ReportStart& start) {
    job_.direction = start.direction;
    job_.format = format_of(start.direction);
    job_.panels.reserve(start.selected);
    for (const std::string& barcode : start.missing_barcodes) {
        job_.job.push_back(
            finding(Rule::missing_barcode, "条码 " + barcode + " 没有对应的板件", {}, barcode));
    }
    return success();
}

// Reads only the direction from the checker and records nothing; the result counts towards the job
// once it is given to `panel`. Without a Sontrak panel the findings stay empty.
JudgedPanel JobChecker::judge_alone(const PanelReport& report) const {
    // The content may decide the direction; `start` has set it before any
    // panel is converted.
    const Direction direction = job_.direction;
    JudgedPanel judged;
    judged.barcode = own_barcode(report, direction);
    judged.sontrak = sontrak_panel(report, direction);
    if (judged.sontrak) {
        judged.findings = panel_findings(*judged.sontrak, format_of(direction),
                                         has_note<OutlineFromSizeNote>(report));
    }
    return judged;
}

const PanelView* JobChecker::panel(const PanelReport& report) {
    return panel(report, judge_alone(report));
}

const PanelView* JobChecker::panel(const PanelReport& report, JudgedPanel judged_alone) {
    // Kept in a member because the returned pointer leads into it: the pointer holds until the
    // next call of `panel` replaces the value.
    judged_ = std::move(judged_alone);
    const JudgedPanel& judged = judged_;
    const PanelView* sontrak = judged.sontrak ? &*judged.sontrak : nullptr;

    PanelFindings panel;
    panel.number = report.number;
    panel.barcode = judged.barcode;
    panel.name = report.own_name;
    // A failed panel counts as skipped too; skip_finding tells the two apart.
    if (report.outcome != PanelOutcome::converted) {
        panel.skipped = true;
        panel.findings.push_back(skip_finding(report, job_.direction));
    }
    // A panel without a Sontrak form is not checked for its barcode and never counts as a holder.
    if (sontrak != nullptr) {
        panel.findings.insert(panel.findings.end(), judged.findings.begin(), judged.findings.end());
        if (judged.barcode.empty()) {
            const char* attribute = barcode_attribute();
            panel.findings.push_back(
                finding(Rule::empty_barcode, std::string("没有条码 ") + attribute, attribute));
        } else {
            // Stores the index this panel gets from the push_back below, so nothing may be added
            // to job_.panels in between. An index, unlike a pointer, stays valid when the vector
            // grows.
            holders_[sontrak->barcode0].push_back(job_.panels.size());
        }
    }
    for (const PanelNote& note : report.notes) {
        if (auto noted = note_finding(note)) panel.findings.push_back(std::move(*noted));
    }
    job_.panels.push_back(std::move(panel));
    return sontrak;
}

JobFindings JobChecker::finish(const ReportEnd& end) {
    for (const auto& [barcode, holders] : holders_) {
        if (holders.size() < 2) continue;
        // The same facts on every holder, so that the lines group them.
        const Finding shared = finding(Rule::shared_barcode,
                                       std::string("条码 ") + barcode_attribute() + " '" + barcode +
                                           "' 用于 " + integer_text(holders.size()) + " 块板件",
                                       barcode_attribute(), barcode);
        for (const std::size_t holder : holders) job_.panels[holder].findings.push_back(shared);
    }
    // Put at the front so that it leads the job's findings, ahead of the missing barcodes from
    // `start`.
    if (end.converted == 0) {
        std::string text = "没有转换出任何板件（共 ";
        text += integer_text(end.total);
        text += " 块，全部跳过）";
        job_.job.insert(job_.job.begin(),
                        finding(Rule::nothing_converted, std::move(text), {}, "0"));
    }
    // Needed although panel_findings already sorts: skips, barcode findings and notes were added
    // around that sorted part. An error then precedes a skip warning that was recorded first.
    for (PanelFindings& panel : job_.panels) order_by_severity(panel.findings);
    job_.counts = count_findings(job_);
    // Moves the job out, so the checker's own copy is no longer usable; the counts must be taken
    // before this.
    return std::move(job_);
}

// Depends on the format that `start` sets.
const char* JobChecker::barcode_attribute() const {
    return job_.format == JobFormat::panel_list ? "numbercode" : "Barcode0";
}

// `panels` includes the skipped ones, and `skipped` counts panels, not findings. A barcode shared
// by 3 panels adds 3 warnings, one for each holder.
JobCounts count_findings(const JobFindings& job) {
    JobCounts counts;
    counts.panels = job.panels.size();
    count(job.job, counts);
    for (const PanelFindings& panel : job.panels) {
        if (panel.skipped) ++counts.skipped;
        count(panel.findings, counts);
    }
    return counts;
}

}  // namespace dravel::findings
