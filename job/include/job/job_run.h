#pragma once

// The one flow of a job for every program: the job's bytes through the
// conversion core once, judged by the findings library on the core's typed
// report as the panels are done; from that one conversion come the document
// (through a sink), the findings and, when asked, the preview page's data.

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "dravel/convert_document.h"
#include "findings/job_findings.h"
#include "front_end/platform.h"
#include "viewer/preview_page.h"

namespace dravel::tool {

struct JobRequest {
    // The document decides the direction; a command that stands for one
    // refuses the other kind of document.
    std::optional<Direction> direction;
    std::optional<BarcodeList> barcodes;  // none, or an empty list: every panel
    DocumentSink sink;                    // null: no document is made
    // Called once the document has said its direction, before the first
    // piece reaches the sink: where the document goes may depend on it. An
    // error ends the job with that error.
    std::function<Result<void>(const ReportStart& start)> on_start;
    // Called as each panel is done: its number among the selected and their count.
    std::function<void(std::uint64_t number, std::uint64_t selected, std::string_view name)>
        progress;
    // Called with each panel's report as it is done, its text and source
    // still valid: for a listener that keeps more of the panels than the
    // findings and the preview do.
    std::function<void(const PanelReport& panel)> on_panel;
    // Gathers the preview page's cards too, under this file name; none: no page.
    std::optional<std::string> preview_source_name;
};

struct JobOutcome {
    ReportStart start;
    ReportEnd end;
    findings::JobFindings findings;
    std::optional<view::PreviewJob> preview;  // when the request named a source
};

// Converts the input bytes as the request says. Fails with the core's text,
// or with the tool's when the document is the other direction's, in which
// case nothing reached the sink.
Result<JobOutcome> run_job(std::string_view bytes, const JobRequest& request);

// Why the document of a converted job may not be written, or nothing when it
// may: an error finding, or a requested barcode without panel, refuses it
// unless forced; warnings never do (they are written with their summary).
std::optional<std::string> write_refusal(const JobOutcome& job, bool force);
// Barcodes as a refusal names them: a long list is cut after a few, with
// the number left out.
std::string barcode_names(const std::vector<std::string>& barcodes);

// Runs `work`, which gives a value; memory running out anywhere in it
// (allocation failing, or a size beyond what a container can hold) gives
// nothing instead, by then with whatever was built released. The caller
// tells it as its program tells it.
template <class Work>
auto unless_memory_runs_out(Work&& work) -> std::optional<std::invoke_result_t<Work>> {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return std::nullopt;
}

// The bytes of an input file, or the line that says why there are none.
Result<platform::FileBytes> read_input(const std::string& path);

// A conversion's error as the operator reads it: parse errors get a hint.
std::string conversion_error(const Error& error);
// The same naming the input.
std::string conversion_failure(const std::string& path, const Error& error);

// "板件 {} 块（选中 {} 块，跳过 {} 块）"
std::string panel_counts(const ReportEnd& end);

}  // namespace dravel::tool
