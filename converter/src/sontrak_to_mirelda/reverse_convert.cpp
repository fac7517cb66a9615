#include "sontrak_to_mirelda/reverse_convert.h"

#include <optional>
#include <string>
#include <utility>

#include "util/output_text.h"
#include "drivers/panel_batch.h"
#include "util/text_rules.h"

namespace dravel {
namespace {

// The Mirelda envelope around the plates; unlike the Sontrak one it ends
// with a line feed.
constexpr std::string_view envelope_start =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<patchs task=\"\">\n"
    "  <patch patchid=\"\">\n"
    "    <plates>\n";
constexpr std::string_view envelope_end =
    "\n    </plates>\n"
    "    <bigplates/>\n"
    "  </patch>\n"
    "</patchs>\n";

}  // namespace

std::string panel_key(xml::Node panel, std::size_t index) {
    const std::string_view barcode = trim_text(panel.value("Barcode0"));
    return barcode.empty() ? "idx-" + integer_text(index) : std::string(barcode);
}

std::vector<xml::Node> select_panels(const xml::Document& document, const BarcodeList* barcodes) {
    return select_panel_elements(document, "PanelProduc", barcodes, panel_key);
}

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log) {
    auto document = xml::parse_document(text);
    if (!document) return fail("XML 解析失败: " + document.error());

    const std::vector<xml::Node> panels = select_panels(document.value(), barcodes);
    if (panels.empty()) return fail("未找到任何板件 (<PanelProduc>) 数据");

    DriverOutput output;
    output.total = panels.size();
    // Reserved at once: a production document converts to less than its
    // size, and room that is never written costs only address space. The
    // plates are joined by line feeds.
    std::string& document_text = output.document;
    reserve_room(document_text, text.size() + 4096);
    document_text += envelope_start;
    bool first = true;
    output.converted = convert_panels(
        panels, "Name", barcodes, log, [&](xml::Node panel, const std::string&) {
            const bool separate = !first;
            if (separate) document_text += '\n';
            if (append_panel(document_text, panel, log)) {
                first = false;
                return true;
            }
            // A panel without a plate was already reported; it is no warning.
            if (separate) document_text.pop_back();
            return false;
        });
    document_text += envelope_end;
    return output;
}

}  // namespace dravel
