#pragma once

// One job of the hot folder as one transaction. The watcher first claims
// the job by renaming it into a staging folder of its own (a rename within
// the folder's volume is one step), so the file that is converted is the
// file that is moved afterwards: a version saved while the previous one
// converts arrives as a new file under the old name and is its own next job.
// Comparing identity, size and time before moving the job by name would
// leave a moment between the look and the move in which a save could slip
// through; the claim leaves none. The claimed file is still checked against
// what was read (identity, size and time) before anything is committed, for
// a writer that kept it open across the claim.
//
// Prepare: the job is read once and converted once; its document, preview
// page and log are written as temporary files in 已转换/. Commit: they
// replace the previous ones together, the job moves to 已转换/原文件/ and an
// entry of the same job in 有问题/ moves to 有问题/已解决/. Failure: nothing of
// this version stays in 已转换/, the previous version's results move to
// 已转换/旧版/ with the time in their names, and the job goes to 有问题/ with
// a text saying why (and its preview page when it could be read). So the
// document in 已转换/ under a job's name is always the conversion of the job
// in 已转换/原文件/ under that name, or absent.

#include <string>
#include <vector>

#include "base/result.h"
#include "front_end/platform.h"
#include "tool/day_page.h"

namespace dravel::tool {

struct HotFolders {
    std::string watched;
    std::string done;       // 已转换/
    std::string originals;  // 已转换/原文件/
    std::string older;      // 已转换/旧版/
    std::string staging;    // 已转换/.处理中/: the claimed jobs
    std::string problems;   // 有问题/
    std::string solved;     // 有问题/已解决/
};
HotFolders hot_folders(const std::string& watched);

// The folders whose temporary files (".{name}.{16 hex digits}.tmp") can
// only be ours.
std::vector<std::string> own_folders(const HotFolders& folders);

enum class HotOutcome { converted, needs_look, problem, given_back };

struct HotJobEnd {
    HotOutcome outcome = HotOutcome::converted;
    std::string line;  // the console's line, with the time
    DayJob day;        // empty name: nothing for the day page
};

// Moves the job from the watched folder into the staging folder; the
// failure is the operator's line.
Result<void> claim_job(const HotFolders& folders, const std::string& name);

// The claimed job through the transaction.
HotJobEnd run_hot_job(const HotFolders& folders, const std::string& name,
                      const platform::LocalTime& now);

// A claimed job whose results would share their names with other jobs'
// (`clashing`, which go there too): it goes to 有问题/ unconverted, its
// reason naming them.
HotJobEnd set_aside_clash(const HotFolders& folders, const std::string& name,
                          const std::vector<std::string>& clashing, const platform::LocalTime& now);

// What names the results of a job: jobs of one key clash.
std::string result_key(const std::string& name);

}  // namespace dravel::tool
