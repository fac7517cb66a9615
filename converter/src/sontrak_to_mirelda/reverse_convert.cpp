#include "sontrak_to_mirelda/reverse_convert.h"

#include "util/output_text.h"
#include "util/panel_batch.h"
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

}  // namespace

std::string panel_key(const xml::Document& document, const xml::Element& panel,
                      std::size_t index) {
    const std::string_view barcode = trim_text(xml::attribute_text(document, panel, "Barcode0"));
    return barcode.empty() ? "idx-" + count_text(index) : std::string(barcode);
}

std::vector<const xml::Element*> select_panels(const xml::Document& document,
                                               const BarcodeList* barcodes) {
    return select_panel_elements(document, "PanelProduc", barcodes, panel_key);
}

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log) {
    auto document = xml::parse_document(text);
    if (!document) return fail("XML 解析失败: " + document.error());

    const std::vector<const xml::Element*> panels = select_panels(document.value(), barcodes);
    if (panels.empty()) return fail("未找到任何板件 (<PanelProduc>) 数据");

    // A panel without a plate was already reported by convert_panel; it is no warning.
    PanelTexts plates = convert_panels(
        document.value(), panels, "Name", barcodes, log,
        [&](const xml::Element& panel, const std::string&) {
            return convert_panel(document.value(), panel, log);
        });
    DriverOutput output;
    output.converted = plates.converted;
    output.total = panels.size();
    output.document = mirelda_document(join_lines(plates.texts));
    return output;
}

}  // namespace dravel
