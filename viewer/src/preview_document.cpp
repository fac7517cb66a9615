#include "preview_document.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "job_findings.h"
#include "main/convert_document.h"
#include "report/report_lines.h"

namespace dravel::view {
namespace {

// What a panel's card shows: its findings (errors, then warnings; the notes
// travel as marked log lines) and the conversion's lines for it.
void fill_card(PanelCard& card, const PanelReport& report, findings::PanelFindings found) {
    for (Finding& finding : found.findings) {
        if (finding.severity != Severity::note) card.findings.push_back(std::move(finding));
    }
    if (report.outcome != PanelOutcome::converted) card.plate_name = report.name;
    for (const PanelNote& note : report.notes) {
        std::string text = note_line(note, report.own_name);
        if (text.empty()) continue;
        card.log.push_back({std::move(text), findings::note_finding(note).has_value()});
    }
}

// Takes the report of the conversion in, card by card.
struct JobBuilder {
    PreviewJob& job;
    std::string_view bytes;
    findings::JobChecker checker;
    std::vector<PanelView> input_panels;  // a production document's own panels
    ReportLines job_lines;

    Result<void> start(const ReportStart& start) {
        job.from_panel_list = start.direction == Direction::forward;
        if (!job.from_panel_list) {
            // The machines get the document as it is: its panels are checked.
            auto panels = findings::read_document_panels(bytes);
            if (!panels) return std::move(panels).take_error();
            input_panels = std::move(panels).value();
        } else {
            append_report_lines(start, job_lines);
        }
        checker.start(start);
        job.cards.reserve(start.selected);
        return success();
    }

    void panel(const PanelReport& report) {
        PanelCard card;
        card.number = report.number;
        std::optional<PanelView> panel;
        if (!job.from_panel_list) {
            panel = input_panels[report.element_index];
        } else if (report.outcome == PanelOutcome::converted) {
            panel = findings::read_panel_text(report.text);
        }
        if (panel) panel->number = report.number;
        // The checker keeps what it found; the card takes it back at the end.
        checker.panel(report, panel ? &*panel : nullptr);
        card.panel = std::move(panel);
        pending.push_back(report_notes(report));
        job.cards.push_back(std::move(card));
    }

    void finish(const ReportEnd& end) {
        findings::JobFindings found = checker.finish(end);
        if (job.from_panel_list) append_report_lines(end, job_lines);
        job.job_log = std::move(job_lines.log);
        job.job_findings = std::move(found.job);
        for (std::size_t i = 0; i < job.cards.size(); ++i) {
            fill_card(job.cards[i], pending[i], std::move(found.panels[i]));
        }
    }

    // The few fields of each report the cards still need at the end.
    static PanelReport report_notes(const PanelReport& report) {
        PanelReport kept;
        kept.name = report.name;
        kept.own_name = report.own_name;
        kept.outcome = report.outcome;
        kept.notes = report.notes;
        return kept;
    }
    std::vector<PanelReport> pending;
};

}  // namespace

Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name) {
    PreviewJob job;
    job.source_name = std::string(source_name);
    JobBuilder builder{job, bytes, {}, {}, {}, {}};
    auto converted = convert_with_report(
        bytes, Direction::by_content, nullptr, [](std::string_view) { return success(); },
        [&builder](const ReportEvent& event) -> Result<void> {
            return std::visit(
                [&builder](const auto& record) -> Result<void> {
                    using Record = std::decay_t<decltype(record)>;
                    if constexpr (std::is_same_v<Record, ReportStart>) {
                        return builder.start(record);
                    } else if constexpr (std::is_same_v<Record, PanelReport>) {
                        builder.panel(record);
                    } else {
                        builder.finish(record);
                    }
                    return success();
                },
                event);
        });
    if (!converted) return std::move(converted).take_error();
    return job;
}

Result<std::string> preview_document(std::string_view bytes, std::string_view source_name) {
    Result<PreviewJob> job = read_job(bytes, source_name);
    if (!job) return std::move(job).take_error();
    return preview_page(job.value());
}

}  // namespace dravel::view
