#pragma once

// Notes of one panel's conversion, collected for a test and read back as the
// log lines they become.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dravel/conversion_report.h"
#include "dravel/report_lines.h"
#include "report/panel_result.h"

namespace dravel {

struct Logged {
    std::vector<PanelNote> notes;
    PanelNotes sink() { return &notes; }
    // The lines, for a panel whose name attribute reads `name`.
    std::vector<std::string> lines(std::string_view name = "") const {
        std::vector<std::string> rendered;
        for (const PanelNote& note : notes) {
            if (!std::holds_alternative<OutlineFromSizeNote>(note)) {
                rendered.push_back(note_line(note, name));
            }
        }
        return rendered;
    }
};

}  // namespace dravel
