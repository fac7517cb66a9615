#pragma once

// The hot folder's page of the day (已转换/index.html): what became of each
// job that arrived today, so that whoever passes the line PC sees at a glance
// whether anything needs them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::tool {

enum class DayOutcome { converted, needs_look, problem, waiting };

struct DayJob {
    std::string time;          // "14:03:27", local time
    std::string name;          // the job's file name as it arrived
    std::uint64_t panels = 0;  // converted panels; 0 when unknown
    DayOutcome outcome = DayOutcome::converted;
    std::uint64_t warnings = 0;  // with needs_look: how many need a look
    std::string reason;          // with problem or waiting: one line
    // Relative to 已转换/ with "/" between folders ("a.html",
    // "../有问题/a.html"); empty: none.
    std::string page_link;
    std::string change;  // a line saying what changed since the last version; empty: none
};

// The whole page for the day `date` ("2026-12-18"), jobs newest first; the page
// reloads itself every few seconds while open, keeping where it was scrolled
// to, and reaches for nothing outside itself. The counts at its top take
// 转换 as every job whose document was written, those that need a look
// included, as the watcher's own total does.
std::string day_page(std::string_view date, const std::vector<DayJob>& jobs);

}  // namespace dravel::tool
