#pragma once

// What the operator reads about a job's findings, as the findings library
// renders them, and the machine-readable line of check.

#include <string>
#include <string_view>
#include <vector>

#include "findings/finding_text.h"
#include "findings/job_findings.h"

namespace dravel::tool {

using findings::finding_lines;
using findings::LineCap;
using findings::warning_summary;

// "{"file": …, "panels": N, …, "findings": [...]}" without a line feed.
std::string json_line(const std::string& path, const findings::JobFindings& job);

// The line of a file that could not be checked:
// "{"file": …, "error": {"kind": …, "text": …}}" without a line feed.
std::string json_error_line(const std::string& path, std::string_view kind, std::string_view text);

// A JSON string literal, quotes included.
std::string json_string(std::string_view text);

}  // namespace dravel::tool
