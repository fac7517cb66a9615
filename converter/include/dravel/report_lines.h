#pragma once

// The progress log and the skipped-panel warnings of a conversion, rendered
// from its typed report: the one place where these texts are written.

#include <cstdint>
#include <string>
#include <vector>

#include "dravel/conversion_report.h"

namespace dravel {

struct ReportLines {
    std::vector<std::string> log;
    std::vector<std::string> warnings;  // forward only: the reverse direction logs its skips
    // Taken from the start, for the lines that follow it.
    Direction direction = Direction::forward;
    std::uint64_t selected = 0;
};

// Appends the lines of one event, in the order of the events.
void append_report_lines(const ReportEvent& event, ReportLines& lines);

// The log line of one panel note, empty for a note that has none; `own_name`
// is the panel's name attribute as read.
std::string note_line(const PanelNote& note, std::string_view own_name);

}  // namespace dravel
