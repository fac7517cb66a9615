#pragma once

// A job of the hot folder against its last version (the job of the same name
// in 已转换/原文件/): what changed, for its log, console line, day page and
// preview page, and the name of the re-cut of the changes beside its document.

#include <optional>
#include <string>

#include "tool/job_diff.h"
#include "viewer/preview_page.h"

namespace dravel::tool {

// The last version at `path`, converted in memory; nothing when there is no
// such file, or when it cannot be read or converted, which `note` then says.
std::optional<JobVersion> read_last_version(const std::string& path, std::string& note);

// The cards of the changed and added panels marked, and the summary of the
// change at the top of the page.
void mark_changes(view::PreviewJob& page, const JobDiff& diff);

// "a.改动.Sontrak.xml" for the job "a.xml": the re-cut of the changes.
std::string recut_name(const std::string& job_name);

}  // namespace dravel::tool
