#pragma once

#include <string>
#include <vector>

#include "sontrak_panels.h"

namespace dravel::view {

// An error stops the panel from being made as drawn (a number the machines
// cannot use, a face without outline, a plate that produced no panel); a
// warning asks for a look (geometry beyond the outline, a cutting outline off
// by more than the banding, a barcode that is not unique).
enum class Severity { error, warning };

struct Finding {
    Severity severity = Severity::error;
    std::string text;
};

// The findings of one panel on its own, errors first.
std::vector<Finding> panel_findings(const PanelView& panel);

// The findings of every panel: its own, and a warning on each panel whose
// Barcode0 another panel carries too. Errors first within each panel.
std::vector<std::vector<Finding>> findings_of(const std::vector<PanelView>& panels);

}  // namespace dravel::view
