#pragma once

// The panel element of a conversion's report as it was read from the input,
// read-only: what a listener may look at of the input's own words beyond the
// Sontrak panel (sontrak_panel.h). The views are valid during the listener's
// call only.

#include <cstddef>
#include <string_view>
#include <vector>

#include "dravel/conversion_report.h"

namespace dravel {

// Values with references resolved and tabs and line breaks turned into
// spaces, as the reader gives them.
struct SourceAttribute {
    std::string_view prefix;  // empty without one
    std::string_view local_name;
    std::string_view value;
};

struct SourceElement {
    std::string_view prefix;  // empty without one
    std::string_view local_name;
    std::vector<SourceAttribute> attributes;  // in document order
    std::size_t end = 0;                      // the index one past its last descendant
};

// The panel element (index 0) and every element inside it, in document
// order; empty when the report lends no panel element.
std::vector<SourceElement> source_elements(const PanelReport& report);

// The value of the panel element's first attribute `name` without a prefix;
// empty when it has none or the report lends no panel element.
std::string_view source_value(const PanelReport& report, std::string_view name);

}  // namespace dravel
