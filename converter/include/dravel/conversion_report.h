#pragma once

// The typed account of one conversion, handed to a report sink as it
// happens: one start, one record per selected panel in panel order (whatever
// the number of threads), one end. The progress log and the skipped-panel
// warnings of `ConversionResult` are rendered from these records
// (report_lines.h), so a program that wants to know what happened reads
// these records, never the log text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What the conversion did to a panel beyond converting it, one record per
// kind of note, kept in the order it happened.
struct OutlineReversedNote {  // the outline ran clockwise once y was flipped
    bool operator==(const OutlineReversedNote&) const = default;
};
struct MachinedBothFacesNote {  // vertical machining on both faces: Face5 not Y-mirrored
    bool operator==(const MachinedBothFacesNote&) const = default;
};
struct BackMirroredNote {  // the back face's features mirrored in x
    bool operator==(const BackMirroredNote&) const = default;
};
struct TurnedOverShelfNote {  // all vertical machining on the back, a shelf: mirrored in x
    bool operator==(const TurnedOverShelfNote&) const = default;
};
struct TurnedOverUprightNote {  // all vertical machining on the back, upright: mirrored in y
    bool operator==(const TurnedOverUprightNote&) const = default;
};
struct GroovesNote {  // what the grooves became
    std::uint64_t round_slots = 0;
    std::uint64_t slots = 0;
    std::uint64_t through = 0;  // through cut-outs' contours
    std::uint64_t inner_lines = 0;
    bool operator==(const GroovesNote&) const = default;
};
struct ArcVerticesNote {  // outline vertices cut along a true arc
    std::uint64_t vertices = 0;
    bool operator==(const ArcVerticesNote&) const = default;
};
// No contour given: the outline is the rectangle of the size, from y 0 up,
// while machining lies from y 0 down (no log line).
struct OutlineFromSizeNote {
    bool operator==(const OutlineFromSizeNote&) const = default;
};

using PanelNote =
    std::variant<OutlineReversedNote, MachinedBothFacesNote, BackMirroredNote, TurnedOverShelfNote,
                 TurnedOverUprightNote, GroovesNote, ArcVerticesNote, OutlineFromSizeNote>;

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

// Hears each panel of a conversion with what it made of that panel alone
// beforehand, on the thread that converted it while other panels convert, so
// that the calling thread, which takes the panels one after another, is left
// only what joins them. Several listeners may hear one conversion, each with
// its own kind of prepared record; a listener hears one conversion at a time.
//
// A listener derives from PanelListener<Prepared> below; this is the side of
// it the conversion uses, which keeps each panel's prepared record in a place
// of its own until the panel is heard.
class AnyPanelListener {
public:
    virtual ~AnyPanelListener() = default;

    // At most `places` panels are in hand at once, before the first is prepared.
    virtual void make_room(std::size_t places) = 0;
    virtual void prepare_in(std::size_t place, const PanelReport& panel) = 0;
    virtual Result<void> hear_from(std::size_t place, const PanelReport& panel) = 0;
};

template <class Prepared>
class PanelListener : public AnyPanelListener {
public:
    // Runs on several threads at once, each on a panel of its own, after the
    // start reached the report sink and before this panel is heard; the
    // report's `text` and `source` are valid during the call.
    virtual Prepared prepare(const PanelReport& panel) const = 0;
    // On the calling thread, in panel order, before the report sink gets the
    // panel; the report's `text` and `source` are valid during the call. An
    // error ends the conversion as the report sink's does.
    virtual Result<void> hear(const PanelReport& panel, Prepared prepared) = 0;

    void make_room(std::size_t places) final { prepared_.assign(places, std::nullopt); }
    void prepare_in(std::size_t place, const PanelReport& panel) final {
        prepared_[place].emplace(prepare(panel));
    }
    Result<void> hear_from(std::size_t place, const PanelReport& panel) final {
        Prepared prepared = std::move(*prepared_[place]);
        prepared_[place].reset();
        return hear(panel, std::move(prepared));
    }

private:
    std::vector<std::optional<Prepared>> prepared_;
};

}  // namespace dravel
