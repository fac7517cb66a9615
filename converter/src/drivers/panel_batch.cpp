/*
 * Picks which panel elements of a document are converted, then converts them on several threads
 * while handing the results on in order. A selection is a list of positions among the document's
 * panels; convert_panels parses each chosen span into a tree of its own, converts it and lets the
 * listeners prepare, all within one slot. Consuming that slot emits the text, tells the listeners
 * and then the sink, and empties the slot for reuse. Produce and consume share nothing but the
 * slot and the listeners' place of the same index, so a panel must be consumed before its slot is
 * filled again.
 */
#include "drivers/panel_batch.h"

#include <unordered_set>
#include <utility>

#include "base/output_text.h"
#include "dravel/convert_document.h"
#include "util/ordered_work.h"
#include "util/xml_fault.h"

namespace dravel {
namespace {

// Texts beyond this size are released once written rather than kept for
// the next panel of their slot.
constexpr std::size_t large_panel_text = std::size_t{1} << 20;
// Compared with the capacity of the element list and of the attribute list separately; either one
// above 65536 entries releases the whole tree.
constexpr std::size_t large_panel_elements = std::size_t{1} << 16;

// Each listener's preparation of a panel, its text and tree lent for the
// call, on the thread that converted it.
void prepare_for_listeners(const ReportListeners& report, std::size_t place, PanelReport& record,
                           std::string_view text, const PanelSource& source) {
    // A skipped or failed panel is prepared with an empty text, so a listener has to look at the
    // outcome first.
    if (record.outcome == PanelOutcome::converted) record.text = text;
    record.source = &source;
    for (AnyPanelListener* listener : report.panels) listener->prepare_in(place, record);
    // The record waits in its slot until its turn comes, so the loans end here and are made afresh
    // when the panel is heard.
    record.text = {};
    record.source = nullptr;
}

// The listeners in their order, then the sink; the first error stops it.
Result<void> tell_listeners(const ReportListeners& report, std::size_t place,
                            const PanelReport& record) {
    for (AnyPanelListener* listener : report.panels) {
        if (auto heard = listener->hear_from(place, record); !heard) return heard;
    }
    return report.sink ? report.sink(record) : success();
}

}  // namespace

bool is_selection(const std::optional<BarcodeList>& barcodes) {
    return barcodes && !barcodes->empty();
}

// Positions come out ascending, and panels sharing a key are all taken. With keys A, B, A and the
// list A, X, X, the positions are 0 and 2 and X is reported missing once. Without a selection,
// key_at is never called.
PanelSelection select_by_key(std::uint64_t panel_elements,
                             const std::optional<BarcodeList>& barcodes,
                             const std::function<std::string(std::uint64_t index)>& key_at) {
    PanelSelection selection;
    selection.panel_elements = panel_elements;
    if (!is_selection(barcodes)) {
        selection.element_index.resize(panel_elements);
        for (std::uint64_t i = 0; i < panel_elements; ++i) selection.element_index[i] = i;
        return selection;
    }
    const std::unordered_set<std::string_view> wanted(barcodes->begin(), barcodes->end());
    // Owns its strings, unlike the two sets of views: those point into the caller's list, while a
    // panel's key lives for one turn of the loop.
    std::unordered_set<std::string> found;
    for (std::uint64_t i = 0; i < panel_elements; ++i) {
        std::string panel_key = key_at(i);
        if (!wanted.contains(panel_key)) continue;
        selection.element_index.push_back(i);
        found.insert(std::move(panel_key));
    }
    std::unordered_set<std::string_view> missing;
    for (const std::string& barcode : *barcodes) {
        if (!found.contains(barcode) && missing.insert(barcode).second) {
            selection.missing_barcodes.push_back(barcode);
        }
    }
    return selection;
}

std::vector<xml::Node> select_panel_elements(const xml::Document& document,
                                             std::string_view local_name,
                                             const std::optional<BarcodeList>& barcodes,
                                             PanelKey key) {
    std::vector<xml::Node> elements;
    // Every panel element stands inside the root, which a parsed document has.
    if (const xml::Node top = xml::root(document)) {
        for (const xml::Node element : top.subtree()) {
            if (element.name() == local_name) elements.push_back(element);
        }
    }
    // The key function gets the position among all panel elements, not among the selected ones, so
    // a key built from the position does not depend on the selection.
    const PanelSelection selection = select_by_key(
        elements.size(), barcodes, [&](std::uint64_t i) { return key(elements[i], i); });
    std::vector<xml::Node> selected;
    selected.reserve(selection.element_index.size());
    for (const std::uint64_t i : selection.element_index) selected.push_back(elements[i]);
    return selected;
}

ReportStart report_start(const PanelSelection& selection, Direction direction,
                         const std::optional<BarcodeList>& barcodes) {
    ReportStart start;
    start.direction = direction;
    start.panel_elements = selection.panel_elements;
    start.selected = selection.element_index.size();
    // Every entry counts, repeated ones too.
    start.barcodes_given = is_selection(barcodes) ? barcodes->size() : 0;
    start.missing_barcodes = selection.missing_barcodes;
    return start;
}

// Every position in the selection must be a valid index into the spans. Returns how many panels
// were converted, which is below the number selected when some were skipped, or the error that
// ended the run.
Result<std::uint64_t> convert_panels(const PanelElements& elements, const PanelSelection& selection,
                                     const PanelNaming& naming, const ReportListeners& report,
                                     unsigned threads, const ConvertOne& convert,
                                     const EmitPanel& emit) {
    const std::vector<std::uint64_t>& chosen = selection.element_index;
    // A few panels in hand per thread keep every thread busy when panels
    // differ in size, while only these few trees and texts are ever held at
    // once.
    const unsigned workers = worker_count(threads, chosen.size());
    // One worker needs a single slot; 4 workers get 32.
    const std::size_t slot_count = workers == 1 ? 1 : 8 * std::size_t{workers};
    struct Slot {
        PanelSource source;
        Result<void> read = success();
        std::string text;
        PanelReport report;
    };
    std::vector<Slot> slots(slot_count);
    // With neither a sink nor a listener, the key is not computed and the converter gets a null
    // record, so no report details are gathered.
    const bool listening = report.sink || !report.panels.empty();
    for (AnyPanelListener* listener : report.panels) listener->make_room(slot_count);

    const auto produce = [&](std::size_t i, std::size_t slot_index) {
        Slot& slot = slots[slot_index];
        PanelReport& record = slot.report;
        // Clears the notes, flags and names left by the slot's previous panel.
        record = PanelReport{};
        record.number = i + 1;
        record.element_index = chosen[i];
        const xml::ElementSpan& span = elements.spans[chosen[i]];
        slot.read = xml::parse_fragment(elements.text.substr(span.begin, span.end - span.begin),
                                        slot.source.tree, elements.reading);
        // Leaves the error in the slot instead of raising it here, so that it surfaces at this
        // panel's turn, after the panels before it were handed on. No listener has prepared
        // anything for this place, and consume returns before one is asked to hear it.
        if (!slot.read) return;
        const xml::Node panel = xml::root(slot.source.tree);
        const std::string_view own_name = panel.value(naming.name_attribute);
        record.own_name = std::string(own_name);
        // The fallback number counts selected panels: if positions 0 and 2 are chosen and the
        // latter has no name, it becomes 板件2, while its element index stays 2.
        record.name = own_name.empty() ? "板件" + integer_text(i + 1) : record.own_name;
        if (listening) record.key = naming.key(panel, record.element_index);
        const PanelResult result = convert(panel, slot.text, listening ? &record : nullptr);
        record.outcome = result.outcome;
        record.zero_width = result.zero_width;
        record.zero_depth = result.zero_depth;
        if (!report.panels.empty()) {
            prepare_for_listeners(report, slot_index, record, slot.text, slot.source);
        }
    };

    std::uint64_t converted = 0;
    const auto consume = [&](std::size_t, std::size_t slot_index) -> Result<void> {
        Slot& slot = slots[slot_index];
        if (!slot.read) return xml::parse_failure(slot.read.failure());
        PanelReport& record = slot.report;
        Result<void> outcome = success();
        if (record.outcome == PanelOutcome::converted) {
            ++converted;
            // The document piece goes out before anyone hears of the panel; if emitting fails, the
            // listeners and the sink are not told. An empty emit still counts the panel as
            // converted.
            if (emit) outcome = emit(slot.text);
            record.text = slot.text;
        }
        record.source = &slot.source;
        if (outcome && listening) outcome = tell_listeners(report, slot_index, record);
        // Both loans must end before the text is cleared and the tree replaced below, or the
        // record would point at released memory.
        record.text = {};
        record.source = nullptr;
        // Drops the slot's share of the written record now rather than at the slot's next use; a
        // listener that copied the pointer keeps its own share.
        record.produced.reset();
        // The slot's next panel starts empty. An unusually large text or
        // tree gives its memory back rather than keeping it for small ones.
        if (slot.text.capacity() > large_panel_text) {
            // Swapping with an empty string gives the buffer back, whereas clear() keeps the
            // capacity for the next panel.
            std::string().swap(slot.text);
        } else {
            slot.text.clear();
        }
        if (slot.source.tree.elements.capacity() > large_panel_elements ||
            slot.source.tree.attributes.capacity() > large_panel_elements) {
            slot.source.tree = xml::Document();
        }
        return outcome;
    };
    if (auto done = run_in_order(chosen.size(), workers, slot_count, produce, consume); !done) {
        return std::move(done).take_error();
    }
    return converted;
}

}  // namespace dravel
