#pragma once

// The typed account of one conversion, handed to a report sink as it
// happens: one start, one record per selected panel in panel order (whatever
// the number of threads), one end. The progress log and the skipped-panel
// warnings of `ConversionResult` are rendered from these records
// (report_lines.h), so a program that wants to know what happened reads
// these records, never the log text.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace dravel {

// The panel element as read from the input, and the record a converted
// panel's text was written from: the core's own, lent with a panel's report
// and read only through sontrak_panel.h and panel_source.h.
struct PanelSource;
struct ProducedPanel;

enum class Direction {
    forward,     // Mirelda panel list -> Sontrak production document
    reverse,     // Sontrak production document -> Mirelda panel list
    by_content,  // reverse when the document holds no plate element but
                 // PanelProduc elements or the root ProducData_ExpXML
};

struct ReportStart {
    Direction direction = Direction::forward;  // as taken: never by_content
    std::uint64_t panel_elements = 0;          // panels in the document
    std::uint64_t selected = 0;
    // The barcode selection: entries given (repeats counted; 0 without a
    // selection), and the entries that name no panel, each once, in the
    // order given.
    std::uint64_t barcodes_given = 0;
    std::vector<std::string> missing_barcodes;
};

enum class PanelOutcome {
    converted,
    zero_size,  // width or depth exactly 0 (absent and unreadable read as 0)
    failed,     // the conversion of the panel gave nothing
};

// What the conversion did to a panel beyond converting it, in the order it
// happened.
enum class PanelNoteKind {
    outline_reversed,     // the outline ran clockwise once y was flipped
    machined_both_faces,  // vertical machining on both faces: Face5 not Y-mirrored
    back_mirrored,        // the back face's features mirrored in x
    turned_over_shelf,    // all vertical machining on the back, a shelf: mirrored in x
    turned_over_upright,  // all vertical machining on the back, upright: mirrored in y
    grooves,              // grooves became: counts = round slots, slots, through
                          // contours, inner lines
    arc_vertices,         // counts[0] outline vertices cut along a true arc
    outline_from_size,    // no contour given: the outline is the rectangle of the
                          // size, from y 0 up, while machining lies from y 0 down
                          // (no log line)
};

struct PanelNote {
    PanelNoteKind kind = PanelNoteKind::grooves;
    std::array<std::uint64_t, 4> counts{};
};

struct PanelReport {
    std::uint64_t number = 0;         // among the selected panels, from 1
    std::uint64_t element_index = 0;  // among the document's panels, from 0
    std::string key;                  // the barcode key the selection compares
    std::string name;                 // the progress line's name
    std::string own_name;             // the panel's name attribute as read
    PanelOutcome outcome = PanelOutcome::converted;
    bool zero_width = false;  // with zero_size: which size is 0
    bool zero_depth = false;
    std::vector<PanelNote> notes;
    // The converted panel (a PanelProduc element forward, a plate element in
    // reverse) when there is one; valid only during the sink's call.
    std::string_view text;
    // The panel element as read from the input, valid only during the
    // sink's call, so that a production document's panel is judged without
    // reading the input a second time (panel_source.h, sontrak_panel.h).
    const PanelSource* source = nullptr;
    // Forward, with a converted panel: the record its text was written from,
    // so that the panel is judged from the very values written instead of
    // reading its text back (sontrak_panel.h).
    std::shared_ptr<const ProducedPanel> produced;
    // What the listener's preparation (PanelPreparation) made of this panel
    // on the thread that converted it; null without one.
    std::shared_ptr<const void> prepared;
};

struct ReportEnd {
    std::uint64_t converted = 0;
    std::uint64_t total = 0;
};

using ReportEvent = std::variant<ReportStart, PanelReport, ReportEnd>;

// Called on the calling thread, in order. An error ends the conversion and
// becomes its error, unchanged (unless the input also holds an XML error in a
// panel not yet read, which is told instead, as it always came first).
using ReportSink = std::function<Result<void>(const ReportEvent& event)>;

// A listener's work on one panel that needs that panel alone, done on the
// thread that converted it while other panels convert, so that the sink,
// which takes the panels one after another, is left only what joins them.
// Runs on several threads at once, each on a panel of its own, after the
// start reached the sink and before this panel's report does; the report's
// `text` and `source` are valid during the call. What it gives reaches the
// sink as the report's `prepared`.
using PanelPreparation = std::function<std::shared_ptr<const void>(const PanelReport& panel)>;

}  // namespace dravel
