#include "findings/job_findings.h"

#include <utility>

#include "base/output_text.h"
#include "produced_panel.h"
#include "read_panels.h"

namespace dravel::findings {
namespace {

std::string skip_reason(const PanelReport& report, Direction direction) {
    if (report.outcome == PanelOutcome::failed) return "转换失败，未生成板件";
    const bool forward = direction == Direction::forward;
    const char* width = forward ? "宽度 width" : "宽度 W";
    const char* depth = forward ? "深度 depth" : "深度 D";
    std::string zero;
    if (report.zero_width && report.zero_depth) {
        zero = std::string(width) + " 和" + depth + " 都为 0";
    } else {
        zero = std::string(report.zero_width ? width : depth) + " 为 0";
    }
    return "尺寸为 0，未转换：" + zero + "（缺失或无法读取也按 0 计）";
}

}  // namespace

std::optional<Finding> note_finding(const PanelNote& note) {
    switch (note.kind) {
        case PanelNoteKind::turned_over_shelf:
            return finding(Rule::turned_over, "垂直孔全在反面，整板翻面（层板：X 镜像）");
        case PanelNoteKind::turned_over_upright:
            return finding(Rule::turned_over,
                           "垂直孔全在反面，整板翻面（立板：轮廓和孔槽 Y 镜像）");
        case PanelNoteKind::back_mirrored: return finding(Rule::mirrored, "反面孔槽 X 镜像 (W−x)");
        case PanelNoteKind::machined_both_faces:
            return finding(Rule::mirrored, "双面都有垂直孔，Face5 不做 Y 镜像");
        case PanelNoteKind::outline_reversed:
        case PanelNoteKind::grooves:
        case PanelNoteKind::arc_vertices:
        case PanelNoteKind::outline_from_size: break;
    }
    return std::nullopt;
}

namespace {

bool has_note(const PanelReport& report, PanelNoteKind kind) {
    for (const PanelNote& note : report.notes) {
        if (note.kind == kind) return true;
    }
    return false;
}

void count(const std::vector<Finding>& findings, JobCounts& counts) {
    for (const Finding& found : findings) {
        switch (found.severity) {
            case Severity::error: ++counts.errors; break;
            case Severity::warning: ++counts.warnings; break;
            case Severity::note: ++counts.notes; break;
        }
    }
}

// The first PanelProduc of a tree: the panel itself when the tree is one
// panel's.
std::optional<PanelView> first_panel(const xml::Document& tree) {
    std::vector<PanelView> panels = read_panels(tree);
    if (panels.empty()) return std::nullopt;
    return std::move(panels.front());
}

// The production document's own panel, as the report lends it.
std::optional<PanelView> input_panel(const PanelReport& report) {
    if (report.source == nullptr) return std::nullopt;
    std::optional<PanelView> panel = first_panel(*report.source);
    if (panel) panel->number = report.element_index + 1;
    return panel;
}

// What a panel's judging needs of that panel alone: the Sontrak panel the
// machines get and the rules of it on its own.
struct JudgedPanel {
    std::optional<PanelView> sontrak;
    std::vector<Finding> findings;
};

JudgedPanel judge_alone(const PanelReport& report, Direction direction) {
    JudgedPanel judged;
    if (direction == Direction::reverse) {
        // A production document's panel goes to the machines as it stands.
        judged.sontrak = input_panel(report);
    } else if (report.outcome == PanelOutcome::converted && report.produced) {
        // The values the panel's text was written from, as reading its text
        // would give them: the text is never read back.
        judged.sontrak = produced_panel(*report.produced);
    }
    if (judged.sontrak) {
        judged.findings =
            panel_findings(*judged.sontrak, has_note(report, PanelNoteKind::outline_from_size));
    }
    return judged;
}

}  // namespace

JobChecker::JobChecker() = default;
JobChecker::JobChecker(JobChecker&&) noexcept = default;
JobChecker& JobChecker::operator=(JobChecker&&) noexcept = default;
JobChecker::~JobChecker() = default;

Result<void> JobChecker::start(const ReportStart& start) {
    job_.direction = start.direction;
    job_.panels.reserve(start.selected);
    for (const std::string& barcode : start.missing_barcodes) {
        job_.job.push_back(finding(Rule::missing_barcode, "条码 " + barcode + " 没有对应的板件"));
    }
    return success();
}

PanelPreparation JobChecker::preparation() const {
    // The direction is read at each call: the content may decide it, and
    // `start` has set it before any panel is converted.
    return [this](const PanelReport& report) -> std::shared_ptr<const void> {
        return std::make_shared<const JudgedPanel>(judge_alone(report, job_.direction));
    };
}

const PanelView* JobChecker::panel(const PanelReport& report) {
    judged_ = report.prepared
                  ? report.prepared
                  : std::make_shared<const JudgedPanel>(judge_alone(report, job_.direction));
    const auto& judged = *static_cast<const JudgedPanel*>(judged_.get());
    const PanelView* sontrak = judged.sontrak ? &*judged.sontrak : nullptr;

    PanelFindings panel;
    panel.number = report.number;
    panel.barcode = report.key;
    panel.name = report.name;
    if (report.outcome != PanelOutcome::converted) {
        panel.skipped = true;
        panel.findings.push_back(finding(Rule::skipped_panel, skip_reason(report, job_.direction)));
    }
    if (sontrak != nullptr) {
        panel.findings.insert(panel.findings.end(), judged.findings.begin(), judged.findings.end());
        if (sontrak->barcode0.empty()) {
            panel.findings.push_back(finding(Rule::empty_barcode, "没有条码 Barcode0"));
        } else {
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
        // The same text on every holder, so that the lines group them.
        const std::string text =
            "条码 Barcode0 '" + barcode + "' 用于 " + integer_text(holders.size()) + " 块板件";
        for (const std::size_t holder : holders) {
            job_.panels[holder].findings.push_back(finding(Rule::shared_barcode, text));
        }
    }
    if (end.converted == 0) {
        std::string text = "没有转换出任何板件（共 ";
        text += integer_text(end.total);
        text += " 块，全部跳过）";
        job_.job.insert(job_.job.begin(), finding(Rule::nothing_converted, std::move(text)));
    }
    for (PanelFindings& panel : job_.panels) order_by_severity(panel.findings);
    job_.counts = count_findings(job_);
    return std::move(job_);
}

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

std::string panel_label(const PanelFindings& panel) {
    // Appended piece by piece: GCC 12 reports a false -Wrestrict for a literal
    // followed by "+ temporary string".
    std::string label = "#";
    label += integer_text(panel.number);
    label += " [";
    label += panel.barcode;
    label += "] ";
    label += panel.name;
    return label;
}

}  // namespace dravel::findings
