#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "findings/panel_findings.h"
#include "findings/sontrak_panels.h"
#include "panel_drawing.h"

namespace dravel::view {

// The page shows the panels and findings as the findings library reads them.
using namespace dravel::findings;  // NOLINT(google-build-using-namespace)

// A line of the conversion's log; a note tells of mirroring, turning over or
// machining on both faces: for the operator's information, not a finding.
struct LogLine {
    std::string text;
    bool note = false;
    bool operator==(const LogLine&) const = default;
};

// One card of the page: a panel of the document, or a plate of a panel list
// that produced none.
struct PanelCard {
    std::size_t number = 0;          // the panel's position, or the plate's in a panel list
    std::optional<PanelView> panel;  // nothing for a skipped plate
    std::string plate_name;          // the skipped plate's name as the conversion gave it
    std::vector<Finding> findings;   // errors, then warnings
    std::vector<LogLine> log;        // the conversion's lines for this plate
};

struct PreviewJob {
    std::string source_name;
    bool from_panel_list = false;  // converted in memory from a Mirelda panel list
    std::vector<PanelCard> cards;
    std::vector<Finding> job_findings;  // of no single panel
    std::vector<std::string> job_log;   // conversion lines that belong to no plate
};

// The whole self-contained page: the summary with its counts and the list of
// findings, the filters and search, and a grid of panel cards that open their
// full drawing on a click. The cards travel as compact JSON data and a small
// inline script draws one page of them at a time, so that jobs of thousands
// of panels open quickly.
std::string preview_page(const PreviewJob& job);

// What the cards of a page share, held once in its data: the attribute names
// of the hover texts and the conversion's lines, which repeat from plate to
// plate.
struct SharedTexts {
    TitleShapes shapes;
    std::vector<std::string> lines;
    std::unordered_map<std::string, std::size_t> line_index;
};

// One card as JSON for the page's script, which builds the card's element
// (header, facts, findings, the conversion's lines and the drawing) when it
// shows it:
//   {"n": number, "e": errors, "w": warnings, "m": name as written,
//    "f": [[1 error | 0 warning, text], ...], "l": [line, [note line], ...],
//    "z": [Barcode0, Barcode1, W, D, T, material, FBFace], "d": drawing}
// Lines are positions in the shared lines. A skipped plate has no "z" and no
// "d"; empty lists are left out.
void append_card_data(std::string& out, const PanelCard& card, SharedTexts& shared);

}  // namespace dravel::view
