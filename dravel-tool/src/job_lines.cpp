/*
 * Builds the JSON lines by hand, appending piece by piece to one string. Paths, error kinds and
 * error texts pass through json_string, which quotes them, while the counts go in as bare numbers.
 * A result line and an error line both begin with "file"; the "error" key tells them apart.
 */
#include "tool/job_lines.h"

#include "base/json_text.h"
#include "base/output_text.h"

namespace dravel::tool {

std::string json_string(std::string_view text) {
    std::string quoted;
    append_json_string(quoted, text);
    return quoted;
}

std::string json_line(const std::string& path, const findings::JobFindings& job) {
    const findings::JobCounts& counts = job.counts;
    std::string line = "{\"file\": " + json_string(path);
    line += ", \"panels\": " + integer_text(counts.panels);
    line += ", \"skipped\": " + integer_text(counts.skipped);
    line += ", \"errors\": " + integer_text(counts.errors);
    line += ", \"warnings\": " + integer_text(counts.warnings);
    line += ", \"notes\": " + integer_text(counts.notes);
    line += ", \"findings\": [";
    bool first = true;
    // Both loops below share `first`, so the commas stay right even when the job has no findings
    // of its own: one job finding and two panel findings give two commas, none at all gives [].
    const auto add = [&](const findings::Finding& found, const findings::PanelFindings* panel) {
        if (!first) line += ", ";
        first = false;
        findings::append_finding_json(line, found, panel);
    };
    for (const findings::Finding& found : job.job) add(found, nullptr);
    for (const findings::PanelFindings& panel : job.panels) {
        for (const findings::Finding& found : panel.findings) add(found, &panel);
    }
    line += "]}";
    return line;
}

std::string json_error_line(const std::string& path, std::string_view kind, std::string_view text) {
    std::string line = "{\"file\": " + json_string(path);
    line += ", \"error\": {\"kind\": " + json_string(kind);
    line += ", \"text\": " + json_string(text);
    line += "}}";
    return line;
}

}  // namespace dravel::tool
