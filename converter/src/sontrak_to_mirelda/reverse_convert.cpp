#include "sontrak_to_mirelda/reverse_convert.h"

#include <optional>
#include <string>
#include <utility>

#include "drivers/panel_batch.h"
#include "util/output_text.h"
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
                                     const LogSink& log, unsigned threads,
                                     const DocumentSink& sink) {
    auto document = xml::parse_document(text);
    if (!document) return fail("XML 解析失败: " + document.error());

    const std::vector<xml::Node> panels = select_panels(document.value(), barcodes);
    if (panels.empty()) return fail("未找到任何板件 (<PanelProduc>) 数据");

    DriverOutput output;
    output.total = panels.size();
    // The plates are joined by line feeds.
    if (auto sent = sink(envelope_start); !sent) return std::move(sent).take_error();
    bool first = true;
    auto converted = convert_panels(
        panels, "Name", barcodes, log, threads,
        [](xml::Node panel, const std::string&, const LogSink& panel_log, PanelOutput& plate) {
            // A panel without a plate was already reported; it is no warning.
            return append_panel(plate.text, panel, panel_log);
        },
        [&](std::string_view plate) -> Result<void> {
            if (!std::exchange(first, false)) {
                if (auto sent = sink("\n"); !sent) return sent;
            }
            return sink(plate);
        },
        output.warnings);
    if (!converted) return std::move(converted).take_error();
    output.converted = converted.value();
    if (auto sent = sink(envelope_end); !sent) return std::move(sent).take_error();
    return output;
}

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads) {
    std::string document_text;
    // A production document converts to less than its size: room reserved
    // at once and never written costs only address space.
    reserve_room(document_text, text.size() + 4096);
    auto output = reverse_convert(text, barcodes, log, threads, [&](std::string_view piece) {
        document_text += piece;
        return success();
    });
    if (output) output.value().document = std::move(document_text);
    return output;
}

}  // namespace dravel
