/*
 * Feeds one document through convert_with_report and gathers what its events say into a
 * JobOutcome. The start event settles whether the job goes on, a panel event goes to the checker
 * and then to the progress callback, and the end value closes the findings. An error from the core
 * or from the start comes back in place of an outcome. The remaining functions word the input,
 * conversion and count lines for the operator.
 */
#include "job_run.h"

#include <utility>
#include <vector>

#include "base/output_text.h"
#include "front_end/file_trouble.h"
#include "front_end/platform.h"

namespace dravel::tool {
namespace {

// Takes the direction asked for, so the text describes the opposite document, the one that was
// given.
std::string wrong_kind(Direction wanted) {
    if (wanted == Direction::forward) {
        return "这是 Sontrak 生产文件（含 PanelProduc 板件，没有 plate），不是 Mirelda 板件清单；"
               "转回 Mirelda 请用 dravel-tool back";
    }
    return "这是 Mirelda 板件清单（含 plate 板件），不是 Sontrak 生产文件；"
           "转为 Sontrak 请用 dravel-tool convert";
}

// Follows the report, judging each panel as it comes.
class JobListener {
public:
    explicit JobListener(const JobRequest& request) : request_(request) {}

    Result<void> operator()(const ReportEvent& event) {
        if (const auto* start = std::get_if<ReportStart>(&event)) return on_start(*start);
        if (const auto* panel = std::get_if<PanelReport>(&event)) on_panel(*panel);
        return success();
    }

    // Each panel's own findings are worked out on the converting threads.
    PanelPreparation preparation() const { return checker_.preparation(); }

    JobOutcome finish(const ReportEnd& end) {
        outcome_.end = end;
        outcome_.findings = checker_.finish(end);
        // Moves the outcome out, so this is called once, after the last event.
        return std::move(outcome_);
    }

private:
    Result<void> on_start(const ReportStart& start) {
        // The direction is compared first, so on_start never hears of a document refused for its
        // kind.
        if (request_.direction && *request_.direction != start.direction) {
            return fail(wrong_kind(*request_.direction));
        }
        if (request_.on_start) {
            if (auto accepted = request_.on_start(start); !accepted) return accepted;
        }
        // Kept before the first panel comes, because on_panel reads the selected count from it.
        outcome_.start = start;
        return checker_.start(start);
    }

    void on_panel(const PanelReport& panel) {
        checker_.panel(panel);
        if (request_.progress) request_.progress(panel.number, outcome_.start.selected, panel.name);
    }

    // Held by reference: the request must outlive the listener, as it does in run_job.
    const JobRequest& request_;
    JobOutcome outcome_;
    findings::JobChecker checker_;
};

}  // namespace

Result<JobOutcome> run_job(std::string_view bytes, const JobRequest& request) {
    JobListener listener(request);
    const ReportSink report = [&](const ReportEvent& event) { return listener(event); };
    // The content picks the direction; the one in the request is only compared with it, in
    // on_start.
    auto ended = convert_with_report(bytes, Direction::by_content, request.barcodes, request.sink,
                                     report, 0, listener.preparation());
    if (!ended) return std::move(ended).take_error();
    return listener.finish(ended.value());
}

Result<platform::FileBytes> read_input(const std::string& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return fail(failure_message("无法读取", path, PathUse::read, bytes.error()));
    return bytes;
}

std::string conversion_error(const std::string& error) {
    if (!error.starts_with(xml_parse_failure)) return error;
    return error + " (文件不完整或不是板件清单，请重新导出)";
}

std::string conversion_failure(const std::string& path, const std::string& error) {
    return path + ": " + conversion_error(error);
}

std::string panel_counts(const ReportEnd& end) {
    // Skipped is the difference: 12 selected and 10 converted give 2.
    return "板件 " + integer_text(end.converted) + " 块（选中 " + integer_text(end.total) +
           " 块，跳过 " + integer_text(end.total - end.converted) + " 块）";
}

}  // namespace dravel::tool
