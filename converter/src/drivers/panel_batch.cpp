#include "drivers/panel_batch.h"

#include <unordered_set>
#include <utility>

#include "base/output_text.h"
#include "util/ordered_work.h"

namespace dravel {
namespace {

// Texts beyond this size are released once written rather than kept for
// the next panel of their slot.
constexpr std::size_t large_panel_text = std::size_t{1} << 20;

}  // namespace

bool is_selection(const BarcodeList* barcodes) { return barcodes && !barcodes->empty(); }

PanelSelection select_panel_elements(const xml::Document& document, std::string_view local_name,
                                     const BarcodeList* barcodes, PanelKey key) {
    std::unordered_set<std::string_view> wanted;
    std::unordered_set<std::string> found;
    if (is_selection(barcodes)) wanted.insert(barcodes->begin(), barcodes->end());

    PanelSelection selection;
    std::uint64_t index = 0;
    // Every panel element stands inside the root, which a parsed document has.
    if (const xml::Node top = xml::root(document)) {
        for (const xml::Node element : top.subtree()) {
            if (element.name() != local_name) continue;
            bool selected = wanted.empty();
            if (!selected) {
                std::string panel_key = key(element, index);
                selected = wanted.contains(panel_key);
                if (selected) found.insert(std::move(panel_key));
            }
            if (selected) {
                selection.panels.push_back(element);
                selection.element_index.push_back(index);
            }
            ++index;
        }
    }
    selection.panel_elements = index;
    if (is_selection(barcodes)) {
        std::unordered_set<std::string_view> missing;
        for (const std::string& barcode : *barcodes) {
            if (!found.contains(barcode) && missing.insert(barcode).second) {
                selection.missing_barcodes.push_back(barcode);
            }
        }
    }
    return selection;
}

ReportStart report_start(const xml::Document& input, const PanelSelection& selection,
                         Direction direction, const BarcodeList* barcodes) {
    ReportStart start;
    start.input = &input;
    start.direction = direction;
    start.panel_elements = selection.panel_elements;
    start.selected = selection.panels.size();
    // Every entry counts, repeated ones too.
    start.barcodes_given = is_selection(barcodes) ? barcodes->size() : 0;
    start.missing_barcodes = selection.missing_barcodes;
    return start;
}

Result<std::uint64_t> convert_panels(const PanelSelection& selection, const PanelNaming& naming,
                                     const ReportSink& report, unsigned threads,
                                     const ConvertOne& convert, const EmitPanel& emit) {
    const std::vector<xml::Node>& panels = selection.panels;
    // A few panels in hand per thread keep every thread busy when panels
    // differ in size, while only these few texts are ever held at once.
    const unsigned workers = worker_count(threads, panels.size());
    const std::size_t slot_count = workers == 1 ? 1 : 8 * std::size_t{workers};
    struct Slot {
        std::string text;
        PanelReport report;
    };
    std::vector<Slot> slots(slot_count);
    const bool listening = static_cast<bool>(report);

    const auto produce = [&](std::size_t i, std::size_t slot_index) {
        Slot& slot = slots[slot_index];
        const xml::Node panel = panels[i];
        PanelReport& record = slot.report;
        record = PanelReport{};
        record.number = i + 1;
        record.element_index = selection.element_index[i];
        const std::string_view own_name = panel.value(naming.name_attribute);
        record.own_name = std::string(own_name);
        record.name = own_name.empty() ? "板件" + integer_text(i + 1) : record.own_name;
        if (listening) record.key = naming.key(panel, record.element_index);
        const PanelResult result = convert(panel, slot.text, listening ? &record.notes : nullptr);
        record.outcome = result.outcome;
        record.zero_width = result.zero_width;
        record.zero_depth = result.zero_depth;
    };

    std::uint64_t converted = 0;
    const auto consume = [&](std::size_t, std::size_t slot_index) -> Result<void> {
        Slot& slot = slots[slot_index];
        PanelReport& record = slot.report;
        Result<void> outcome = success();
        if (record.outcome == PanelOutcome::converted) {
            ++converted;
            outcome = emit(slot.text);
            record.text = slot.text;
        }
        if (outcome && listening) outcome = report(record);
        record.text = {};
        // The slot's next panel starts empty. An unusually large text gives
        // its memory back rather than keeping it for small ones.
        if (slot.text.capacity() > large_panel_text) {
            std::string().swap(slot.text);
        } else {
            slot.text.clear();
        }
        return outcome;
    };
    if (auto done = run_in_order(panels.size(), workers, slot_count, produce, consume); !done) {
        return std::move(done).take_error();
    }
    return converted;
}

}  // namespace dravel
