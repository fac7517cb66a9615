#pragma once

// One document through the conversion core, judged by the findings library
// on the core's typed report as the panels are done.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dravel/convert_document.h"
#include "findings/job_findings.h"
#include "front_end/platform.h"

namespace dravel::tool {

struct JobRequest {
    // The document decides the direction; a command that stands for one
    // refuses the other kind of document.
    std::optional<Direction> direction;
    const BarcodeList* barcodes = nullptr;  // null: every panel
    DocumentSink sink;                      // null: no document is made
    // Called once the document has said its direction, before the first
    // piece reaches the sink: where the document goes may depend on it. An
    // error ends the job with that error.
    std::function<Result<void>(const ReportStart& start)> on_start;
    // Called as each panel is done: its number among the selected and their count.
    std::function<void(std::uint64_t number, std::uint64_t selected, std::string_view name)>
        progress;
};

struct JobOutcome {
    ReportStart start;
    ReportEnd end;
    findings::JobFindings findings;
};

// Converts the input bytes as the request says. Fails with the core's text,
// or with the tool's when the document is the other direction's, in which
// case nothing reached the sink.
Result<JobOutcome> run_job(std::string_view bytes, const JobRequest& request);

// The bytes of an input file, or the line that says why there are none.
Result<platform::FileBytes> read_input(const std::string& path);

// A conversion's error as the operator reads it: parse errors get a hint.
std::string conversion_error(const std::string& error);
// The same naming the input.
std::string conversion_failure(const std::string& path, const std::string& error);

// "板件 {} 块（选中 {} 块，跳过 {} 块）"
std::string panel_counts(const ReportEnd& end);

}  // namespace dravel::tool
