#pragma once

// The rules by which a job needs a look, each with the one severity it has
// in every program.

#include <string>
#include <string_view>
#include <vector>

#include "findings/panel_geometry.h"
#include "findings/sontrak_panels.h"

namespace dravel::findings {

// An error means the panel must not go to the machines as it is; a warning
// asks for a look; a note tells what the conversion did to the geometry.
enum class Severity { error, warning, note };

enum class Rule {
    unusable_number,    // a number missing, unreadable or not finite
    zero_thickness,     // T is 0
    negative_size,      // W, D or T below 0
    no_outline,         // a face without OutLine, a panel without PanelFace
    nothing_converted,  // no panel of the job was converted
    skipped_panel,      // a selected panel that the conversion skipped
    shared_barcode,     // a Barcode0 that several panels carry
    empty_barcode,      // a panel without Barcode0
    missing_barcode,    // a requested barcode that names no panel
    outside_outline,    // machining or an inner line beyond the outline
    cutting_outline,    // a cutting outline missing or off by more than the banding
    turned_over,        // a panel turned over: all its vertical machining was on the back
    mirrored,           // the back face mirrored, or vertical machining on both faces
};

Severity severity_of(Rule rule);

// The rule's name for scripts ("zero_thickness").
std::string_view rule_name(Rule rule);

// What a rule found, as facts: the programs render the operator's line and
// the JSON object from these fields (finding_text.h), never from each other.
struct Finding {
    Rule rule = Rule::unusable_number;
    Severity severity = Severity::error;  // severity_of(rule)
    std::string text;                     // what is wrong, in the words of the job's own format
    std::string attribute;  // what it is about as that format names it; empty: the job
    std::string value;      // the value as read; empty when there is none
    std::string limit;      // the rule's limit for it; empty where the rule has none

    bool operator==(const Finding&) const = default;
};

Finding finding(Rule rule, std::string text, std::string attribute = {}, std::string value = {},
                std::string limit = {});

// The format a job came in: every finding names what it judges in that
// format's words (a panel list's height is its T once converted).
enum class JobFormat { panel_list, production_document };

// How much thicker than FBFace writes it a banding may be (one decimal
// kept); beside outline_tolerance, the rules and the preview's legend both
// take it from here.
inline constexpr double banding_rounding = 0.05;

// Errors, then warnings, then notes, each in the order found.
void order_by_severity(std::vector<Finding>& findings);

// The findings of one panel on its own. `outline_from_size`: the conversion
// built its outline from the size (the plate had no contour), the usual cause
// of machining outside the outline, which the finding then names.
std::vector<Finding> panel_findings(const PanelView& panel,
                                    JobFormat format = JobFormat::production_document,
                                    bool outline_from_size = false);

}  // namespace dravel::findings
