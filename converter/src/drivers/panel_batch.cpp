#include "drivers/panel_batch.h"

#include <unordered_set>

#include "util/output_text.h"

namespace dravel {
namespace {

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

std::uint64_t convert_panels(const std::vector<xml::Node>& panels,
                             std::string_view name_attribute, const BarcodeList* barcodes,
                             const LogSink& log, const ConvertOne& convert) {
    const std::string count = integer_text(panels.size());
    if (log) log(start_line(panels.size(), barcodes));

    std::uint64_t converted = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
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
            log(line);
        }

        if (convert(panel, name)) ++converted;
    }
    if (log) {
        log("转换完成: 成功 " + integer_text(converted) + "/" + count +
            " 块");
    }
    return converted;
}

}  // namespace dravel
