#include "preview_document.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "dravel/convert_document.h"
#include "dravel/report_lines.h"
#include "findings/job_findings.h"

namespace dravel::view {
namespace {

// Takes the report of the conversion in, card by card, each card's data
// written as its panel comes; the findings, which need the whole job (shared
// barcodes), join the cards at the end.
struct JobBuilder {
    PreviewJob& job;
    findings::JobChecker checker;
    ReportLines job_lines;
    std::vector<LogLine> log;  // the lines of the panel at hand

    Result<void> start(const ReportStart& start) {
        job.from_panel_list = start.direction == Direction::forward;
        if (job.from_panel_list) append_report_lines(start, job_lines);
        job.cards.reserve(start.selected);
        return checker.start(start);
    }

    // The card: the panel judged, or the skipped plate's name, and the
    // conversion's lines, the notes marked.
    void panel(const PanelReport& report) {
        const PanelView* judged = checker.panel(report);
        log.clear();
        for (const PanelNote& note : report.notes) {
            std::string text = note_line(note, report.own_name);
            if (text.empty()) continue;
            log.push_back({std::move(text), findings::note_finding(note).has_value()});
        }
        add_card(job, report.number, judged, report.name, log);
    }

    // Errors, then warnings, on each card; the notes are its marked lines.
    void finish(const ReportEnd& end) {
        findings::JobFindings found = checker.finish(end);
        if (job.from_panel_list) append_report_lines(end, job_lines);
        job.job_log = std::move(job_lines.log);
        job.job_findings = std::move(found.job);
        for (std::size_t i = 0; i < job.cards.size(); ++i) {
            for (Finding& finding : found.panels[i].findings) {
                if (finding.severity != Severity::note) {
                    job.cards[i].findings.push_back(std::move(finding));
                }
            }
        }
    }
};

}  // namespace

Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name) {
    PreviewJob job;
    job.source_name = std::string(source_name);
    JobBuilder builder{job, findings::JobChecker(), {}, {}};
    auto converted = convert_with_report(
        bytes, Direction::by_content, nullptr, DocumentSink{},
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
        },
        0, builder.checker.preparation());
    if (!converted) return std::move(converted).take_error();
    return job;
}

Result<std::string> preview_document(std::string_view bytes, std::string_view source_name) {
    Result<PreviewJob> job = read_job(bytes, source_name);
    if (!job) return std::move(job).take_error();
    return preview_page(job.value());
}

}  // namespace dravel::view
