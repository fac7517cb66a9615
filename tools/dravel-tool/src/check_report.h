#pragma once

// The findings of check for one document and the report text they make.

#include <cstddef>
#include <string>
#include <vector>

#include "conversion.h"
#include "job_document.h"

namespace dravel::tool {

struct CheckedFile {
    std::string path;
    Direction direction = Direction::forward;
    std::uint64_t panels = 0;     // panels in the input
    std::uint64_t converted = 0;  // panels in the result
    // Need a look:
    std::vector<std::string> skipped;  // the core's line per skipped panel
    std::vector<DuplicateKey> duplicates;
    std::vector<NonFiniteValues> non_finite;
    // For information only, the core's geometry check lines:
    std::vector<std::string> mirrored;
    std::vector<std::string> double_sided;

    bool needs_look() const {
        return !skipped.empty() || !duplicates.empty() || !non_finite.empty();
    }
};

CheckedFile assess(const std::string& path, Direction direction, const JobConversion& job);

// The report of one file, several lines each ending in a line feed.
std::string report_text(const CheckedFile& file);

// The last line when several files were checked.
std::string totals_text(std::size_t files, std::size_t needing_look, std::size_t failed);

}  // namespace dravel::tool
