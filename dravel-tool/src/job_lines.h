#pragma once

// What the operator reads about a job's findings: lines that name the plate,
// the same finding on many plates grouped into one line, the summary and the
// machine-readable line of check.

#include <string>
#include <vector>

#include "findings/job_findings.h"

namespace dravel::tool {

// One line per finding or group of equal findings, errors first; notes only
// when `verbose`. Job findings stand alone; a panel's name the plate
// ("错误: #4 [B004] 底板: …").
std::vector<std::string> finding_lines(const findings::JobFindings& job, bool verbose);

// "需检查 N 项：跳过的板件 2 项、共用条码 3 项，可用 sontrak-view 查看",
// for the warnings; empty when there are none.
std::string warning_summary(const findings::JobFindings& job);

// "{"file": …, "panels": N, …, "findings": [...]}" without a line feed.
std::string json_line(const std::string& path, const findings::JobFindings& job);

// A JSON string literal, quotes included.
std::string json_string(std::string_view text);

}  // namespace dravel::tool
