#include "sontrak_to_mirelda/reverse_convert.h"

#include <algorithm>

#include "util/output_text.h"
#include "util/text_rules.h"

namespace dravel {
namespace {

std::string count_text(std::size_t count) {
    return integer_text(static_cast<std::int64_t>(count));
}

// The Mirelda envelope; unlike the Sontrak one it ends with a line feed.
std::string mirelda_document(const std::string& plate_block) {
    return join_lines({
               R"(<?xml version="1.0" encoding="UTF-8"?>)",
               R"(<patchs task="">)",
               R"(  <patch patchid="">)",
               "    <plates>",
               plate_block,
               "    </plates>",
               "    <bigplates/>",
               "  </patch>",
               "</patchs>",
           }) +
           "\n";
}

std::string start_line(std::size_t selected, const BarcodeList* barcodes) {
    if (barcodes && !barcodes->empty()) {
        return "已选 " + count_text(selected) + " 块板件，开始转换（共指定 " +
               count_text(barcodes->size()) + " 个条码）...";
    }
    return "找到 " + count_text(selected) + " 块板件，开始转换...";
}

std::string progress_line(const xml::Document& document, const xml::Element& panel,
                          std::size_t number, std::size_t count) {
    const std::string_view name = xml::attribute_text(document, panel, "Name");
    const std::string shown = name.empty() ? "板件" + count_text(number) : std::string(name);
    return "  [" + count_text(number) + "/" + count_text(count) + "] 转换: " + shown;
}

}  // namespace

std::string panel_key(const xml::Document& document, const xml::Element& panel,
                      std::size_t index) {
    const std::string_view barcode = trim_text(xml::attribute_text(document, panel, "Barcode0"));
    return barcode.empty() ? "idx-" + count_text(index) : std::string(barcode);
}

std::vector<const xml::Element*> select_panels(const xml::Document& document,
                                               const BarcodeList* barcodes) {
    const bool select_all = !barcodes || barcodes->empty();
    std::vector<const xml::Element*> selected;
    std::size_t index = 0;
    for (const xml::Element& element : document.elements) {
        if (element.local_name != "PanelProduc") continue;
        if (select_all ||
            std::ranges::find(*barcodes, panel_key(document, element, index)) != barcodes->end()) {
            selected.push_back(&element);
        }
        ++index;
    }
    return selected;
}

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log) {
    auto document = xml::parse_document(text);
    if (!document) return fail("XML 解析失败: " + document.error());

    const std::vector<const xml::Element*> panels = select_panels(document.value(), barcodes);
    if (panels.empty()) return fail("未找到任何板件 (<PanelProduc>) 数据");

    if (log) log(start_line(panels.size(), barcodes));
    DriverOutput output;
    std::vector<std::string> plates;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (log) log(progress_line(document.value(), *panels[i], i + 1, panels.size()));
        // A panel without a plate was already reported by convert_panel; it is no warning.
        if (auto plate = convert_panel(document.value(), *panels[i], log)) {
            plates.push_back(std::move(*plate));
            ++output.converted;
        }
    }
    if (log) {
        log("转换完成: 成功 " + count_text(output.converted) + "/" + count_text(panels.size()) +
            " 块");
    }
    output.total = panels.size();
    output.document = mirelda_document(join_lines(plates));
    return output;
}

}  // namespace dravel
