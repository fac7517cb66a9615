#pragma once

// What one panel's conversion gives the panel loop: both directions convert
// a panel unless a side is exactly 0, and say so in the same shape.

#include <string>

#include "dravel/conversion_report.h"

namespace dravel {

// What became of one panel: converted, or why not.
struct PanelResult {
    PanelOutcome outcome = PanelOutcome::converted;
    bool zero_width = false;  // with zero_size: which size is 0
    bool zero_depth = false;
};

// A panel converts unless its width or depth is exactly 0: there is nothing
// to cut. NaN is not zero and converts.
inline PanelResult size_result(double width, double depth) {
    if (width != 0 && depth != 0) return {};
    return {PanelOutcome::zero_size, width == 0, depth == 0};
}

// One panel's text, when it has one, and what became of it.
struct PanelText {
    PanelResult result;
    std::string text;
};

}  // namespace dravel
