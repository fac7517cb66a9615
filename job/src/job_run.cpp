/*
 * Runs one conversion and gathers everything a program needs from it, then words the outcome for
 * the operator. The core reports to a listener: the start event checks the direction and sets up
 * the checker and the optional preview, each panel is then judged and passed on, and the end
 * closes the findings before the preview takes them. The listener's state is filled in that order,
 * so it serves a single job. The remaining functions turn results and errors into text and decide
 * whether a document may be written.
 */
#include "job/job_run.h"

#include <utility>
#include <vector>

#include "base/output_text.h"
#include "dravel/report_lines.h"
#include "findings/finding_text.h"
#include "front_end/file_trouble.h"
#include "front_end/platform.h"

namespace dravel::tool {
namespace {

// Takes the direction the command stands for and describes the opposite kind of document, the one
// that was found, with the command that suits it.
std::string wrong_kind(Direction wanted) {
    if (wanted == Direction::forward) {
        return "这是 Sontrak 生产文件（含 PanelProduc 板件，没有 plate），不是 Mirelda 板件清单；"
               "转回 Mirelda 请用 dravel-tool back";
    }
    return "这是 Mirelda 板件清单（含 plate 板件），不是 Sontrak 生产文件；"
           "转为 Sontrak 请用 dravel-tool convert";
}

// The preview page's cards, each written as its panel comes; the findings,
// which need the whole job (shared barcodes), join the cards at the end.
class PreviewBuilder {
public:
    explicit PreviewBuilder(std::string source_name) { job_.source_name = std::move(source_name); }

    void start(const ReportStart& start) {
        job_.from_panel_list = start.direction == Direction::forward;
        if (job_.from_panel_list) append_report_lines(start, job_lines_);
        job_.cards.reserve(start.selected);
    }

    // The card: the panel judged, or the skipped plate's name, and the
    // conversion's lines, the notes marked.
    void panel(const PanelReport& report, const findings::PanelView* judged) {
        // The buffer is reused from panel to panel, so the last panel's lines must go first.
        log_.clear();
        for (const PanelNote& note : report.notes) {
            std::string text = note_line(note, report.own_name);
            // A note without a line of its own adds nothing to the card.
            if (text.empty()) continue;
            log_.push_back({std::move(text), findings::note_finding(note).has_value()});
        }
        view::add_card(job_, report.number, judged, report.name, log_);
    }

    // Errors, then warnings, on each card; the notes are its marked lines.
    view::PreviewJob finish(const ReportEnd& end, const findings::JobFindings& found) {
        // The closing lines have to be added before the log is moved into the job.
        if (job_.from_panel_list) append_report_lines(end, job_lines_);
        job_.job_log = std::move(job_lines_.log);
        job_.job_findings = found.job;
        // Cards and judged panels are matched by position alone, so both must be added once per
        // panel and in the same order.
        for (std::size_t i = 0; i < job_.cards.size() && i < found.panels.size(); ++i) {
            for (const findings::Finding& finding : found.panels[i].findings) {
                // Notes are left out here because the log lines already carry them as marked.
                if (finding.severity != findings::Severity::note)
                    job_.cards[i].findings.push_back(finding);
            }
        }
        // Moves the job out, so the builder is spent after this call.
        return std::move(job_);
    }

private:
    view::PreviewJob job_;
    ReportLines job_lines_;
    std::vector<view::LogLine> log_;  // the lines of the panel at hand
};

// Follows the report, judging each panel as it comes; each panel's own
// findings are worked out on the converting threads.
class JobListener final : public PanelListener<findings::JudgedPanel> {
public:
    // Keeps a reference to the request, which must outlive the listener.
    explicit JobListener(const JobRequest& request) : request_(request) {
        if (request.preview_source_name) preview_.emplace(*request.preview_source_name);
    }

    // Acts on the start event alone: panels come through prepare and hear, and run_job hands the
    // end to finish.
    Result<void> operator()(const ReportEvent& event) {
        if (const auto* start = std::get_if<ReportStart>(&event)) return on_start(*start);
        return success();
    }

    // Const because it runs on the converting threads: it may read the checker but not change it.
    // Its result comes back to hear.
    findings::JudgedPanel prepare(const PanelReport& panel) const override {
        return checker_.judge_alone(panel);
    }

    Result<void> hear(const PanelReport& panel, findings::JudgedPanel&& judged_alone) override {
        // The checker goes first, since the card is made from the panel it has judged.
        const findings::PanelView* judged = checker_.panel(panel, judged_alone);
        if (preview_) preview_->panel(panel, judged);
        if (request_.on_panel) request_.on_panel(panel);
        // The panel is named as its findings name it, so that an unnamed one
        // reads the same on the progress line as everywhere else.
        if (request_.progress) {
            request_.progress(panel.number, outcome_.start.selected,
                              panel.own_name.empty() ? findings::unnamed_panel
                                                     : std::string_view(panel.own_name));
        }
        return success();
    }

    JobOutcome finish(const ReportEnd& end) {
        outcome_.end = end;
        // The findings must be complete before the preview copies them onto its cards.
        outcome_.findings = checker_.finish(end);
        if (preview_) outcome_.preview = preview_->finish(end, outcome_.findings);
        return std::move(outcome_);
    }

private:
    Result<void> on_start(const ReportStart& start) {
        // Checked before the request's own on_start, so a command given the wrong kind of document
        // ends before the caller picks a place for its output.
        if (request_.direction && *request_.direction != start.direction) {
            return fail(ErrorKind::wrong_direction, wrong_kind(*request_.direction));
        }
        if (request_.on_start) {
            if (auto accepted = request_.on_start(start); !accepted) return accepted;
        }
        // Kept for later: hear takes the selected count from it and write_refusal the missing
        // barcodes.
        outcome_.start = start;
        if (preview_) preview_->start(start);
        return checker_.start(start);
    }

    const JobRequest& request_;
    JobOutcome outcome_;
    findings::JobChecker checker_;
    std::optional<PreviewBuilder> preview_;
};

}  // namespace

Result<JobOutcome> run_job(std::string_view bytes, const JobRequest& request) {
    JobListener listener(request);
    const ReportSink report = [&](const ReportEvent& event) { return listener(event); };
    // The content always decides the direction here; the listener compares it with the one
    // requested and can so refuse with its own text.
    const ConversionOptions options{
        .direction = Direction::by_content, .barcodes = request.barcodes, .listeners = {&listener}};
    auto ended = convert_with_report(bytes, options, request.sink, report);
    if (!ended) return std::move(ended).take_error();
    return listener.finish(ended.value());
}

std::string barcode_names(const std::vector<std::string>& barcodes) {
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < barcodes.size() && i < shown; ++i) {
        if (i > 0) text += ", ";
        text += barcodes[i];
    }
    // The number is that of all barcodes: 12 of them give ten names and then " 等 12 个".
    if (barcodes.size() > shown) text += " 等 " + integer_text(barcodes.size()) + " 个";
    return text;
}

std::optional<std::string> write_refusal(const JobOutcome& job, bool force) {
    const std::uint64_t errors = job.findings.counts.errors;
    const std::vector<std::string>& missing = job.start.missing_barcodes;
    // Force lets everything through. Otherwise both reasons are joined: 2 errors and a missing A1
    // give "有 2 项错误，条码没有对应的板件: A1".
    if (force || (errors == 0 && missing.empty())) return std::nullopt;
    std::string reason;
    if (errors > 0) reason = "有 " + integer_text(errors) + " 项错误";
    if (!missing.empty()) {
        if (!reason.empty()) reason += "，";
        reason += "条码没有对应的板件: ";
        reason += barcode_names(missing);
    }
    return reason;
}

Result<platform::FileBytes> read_input(const std::string& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return file_failure("无法读取", path, PathUse::read, bytes.error());
    return bytes;
}

std::string conversion_error(const Error& error) {
    // Only errors of kind xml get the hint about an incomplete file; others pass unchanged.
    if (error.kind != ErrorKind::xml) return error.text;
    return error.text + " (文件不完整或不是板件清单，请重新导出)";
}

std::string conversion_failure(const std::string& path, const Error& error) {
    return path + ": " + conversion_error(error);
}

std::string panel_counts(const ReportEnd& end) {
    // The skipped count is derived, so converted must not exceed total: 8 of 10 reads "板件 8 块（选中
    // 10 块，跳过 2 块）".
    return "板件 " + integer_text(end.converted) + " 块（选中 " + integer_text(end.total) +
           " 块，跳过 " + integer_text(end.total - end.converted) + " 块）";
}

}  // namespace dravel::tool
