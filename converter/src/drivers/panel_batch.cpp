#include "drivers/panel_batch.h"

#include <iterator>
#include <unordered_set>
#include <utility>

#include "util/ordered_work.h"
#include "util/output_text.h"

namespace dravel {
namespace {

// Texts beyond this size are released once written rather than kept for
// the next panel of their slot.
constexpr std::size_t large_panel_text = std::size_t{1} << 20;

std::string start_line(std::size_t count, const BarcodeList* barcodes) {
    if (is_selection(barcodes)) {
        // Every entry counts, repeated ones too.
        return "已选 " + integer_text(count) + " 块板件，开始转换（共指定 " +
               integer_text(barcodes->size()) + " 个条码）...";
    }
    return "找到 " + integer_text(count) + " 块板件，开始转换...";
}

}  // namespace

bool is_selection(const BarcodeList* barcodes) { return barcodes && !barcodes->empty(); }

std::vector<xml::Node> select_panel_elements(const xml::Document& document,
                                             std::string_view local_name,
                                             const BarcodeList* barcodes, PanelKey key) {
    std::unordered_set<std::string_view> wanted;
    if (is_selection(barcodes)) wanted.insert(barcodes->begin(), barcodes->end());

    std::vector<xml::Node> selected;
    std::size_t index = 0;
    for (std::uint32_t i = 0; i < document.elements.size(); ++i) {
        if (document.elements[i].local_name != local_name) continue;
        const xml::Node element(document, i);
        if (wanted.empty() || wanted.contains(key(element, index))) selected.push_back(element);
        ++index;
    }
    return selected;
}

Result<std::uint64_t> convert_panels(const std::vector<xml::Node>& panels,
                                     std::string_view name_attribute, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads,
                                     const ConvertOne& convert, const EmitPanel& emit,
                                     std::vector<std::string>& warnings) {
    const std::string count = integer_text(panels.size());
    if (log) log(start_line(panels.size(), barcodes));

    // A few panels in hand per thread keep every thread busy when panels
    // differ in size, while only these few texts are ever held at once.
    const unsigned workers = worker_count(threads, panels.size());
    const std::size_t slot_count = workers == 1 ? 1 : 8 * std::size_t{workers};
    struct Slot {
        PanelOutput output;
        bool converted = false;
        LogSink log;
    };
    std::vector<Slot> slots(slot_count);
    for (Slot& slot : slots) {
        // No sink, no text: the panels then build no log lines either.
        if (log)
            slot.log = [&lines = slot.output.log](std::string_view line) {
                lines.emplace_back(line);
            };
    }

    const auto produce = [&](std::size_t i, std::size_t slot_index) {
        Slot& slot = slots[slot_index];
        const xml::Node panel = panels[i];
        const std::string number = integer_text(i + 1);
        const std::string_view own_name = panel.value(name_attribute);
        const std::string name = own_name.empty() ? "板件" + number : std::string(own_name);
        if (log) {
            std::string line = "  [";
            line += number;
            line += '/';
            line += count;
            line += "] 转换: ";
            line += name;
            slot.output.log.push_back(std::move(line));
        }
        slot.converted = convert(panel, name, slot.log, slot.output);
    };

    std::uint64_t converted = 0;
    Result<void> emitted = success();
    const auto consume = [&](std::size_t, std::size_t slot_index) {
        Slot& slot = slots[slot_index];
        PanelOutput& output = slot.output;
        for (const std::string& line : output.log) log(line);
        warnings.insert(warnings.end(), std::make_move_iterator(output.warnings.begin()),
                        std::make_move_iterator(output.warnings.end()));
        if (slot.converted) {
            ++converted;
            emitted = emit(output.text);
        }
        // The slot's next panel starts empty. An unusually large text gives
        // its memory back rather than keeping it for small ones.
        output.log.clear();
        output.warnings.clear();
        if (output.text.capacity() > large_panel_text) {
            std::string().swap(output.text);
        } else {
            output.text.clear();
        }
        return emitted.ok();
    };
    if (!run_in_order(panels.size(), workers, slot_count, produce, consume)) {
        return std::move(emitted).take_error();
    }

    if (log) log("转换完成: 成功 " + integer_text(converted) + "/" + count + " 块");
    return converted;
}

}  // namespace dravel
