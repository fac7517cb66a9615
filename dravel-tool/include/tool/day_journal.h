#pragma once

// The hot folder's day as it goes: every job that arrived today, kept in a
// small journal in 已转换/ (so that a restart shows the whole day) and shown
// by 已转换/index.html, which is replaced in one step after each job.

#include <string>
#include <vector>

#include "base/result.h"
#include "tool/day_page.h"

namespace dravel::tool {

class DayJournal {
public:
    // Reads today's journal from `done_folder`; one of another day, or none, starts empty.
    DayJournal(std::string done_folder, std::string today);

    // A job that ended; a new day begins a new list.
    Result<void> add(const std::string& today, DayJob job);
    // A job another program keeps open, shown until it ends or stops waiting.
    Result<void> set_waiting(const std::string& today, DayJob job);
    Result<void> stop_waiting(const std::string& today, const std::string& name);

    // Writes the journal and the page.
    Result<void> write() const;

private:
    void begin_day(const std::string& today);

    std::string done_folder_;
    std::string date_;
    std::vector<DayJob> jobs_;     // oldest first
    std::vector<DayJob> waiting_;  // shown above the jobs
};

// The journal's text and back: a line for the date, then a line a job,
// its fields between tabs, with tabs, line feeds and backslashes escaped.
std::string journal_text(const std::string& date, const std::vector<DayJob>& jobs);
std::vector<DayJob> read_journal(std::string_view text, const std::string& date);

}  // namespace dravel::tool
