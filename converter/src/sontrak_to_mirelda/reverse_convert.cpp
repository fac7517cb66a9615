/*
 * Runs the conversion of a whole document: it selects panels by key, announces the start to the
 * report, then sends the envelope and the plates to the sink. Each step returns its error at once,
 * so a sink may already hold the beginning of a document when a later step fails.
 */
#include "sontrak_to_mirelda/reverse_convert.h"

#include <optional>
#include <string>
#include <utility>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "drivers/panel_batch.h"
#include "report/panel_result.h"

namespace dravel {
namespace {

// The Mirelda envelope around the plates; unlike the Sontrak one it ends
// with a line feed.
constexpr std::string_view envelope_start =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<patchs task=\"\">\n"
    "  <patch patchid=\"\">\n"
    "    <plates>\n";
// The leading line feed ends the last plate's line, because plate text comes without one.
constexpr std::string_view envelope_end =
    "\n    </plates>\n"
    "    <bigplates/>\n"
    "  </patch>\n"
    "</patchs>\n";

}  // namespace

// A barcode of white space alone counts as missing, so index 3 then gives "idx-3". Panels with
// equal barcodes share a key.
std::string panel_key(xml::Node panel, std::size_t index) {
    const std::string_view barcode = trim_text(panel.value("Barcode0"));
    return barcode.empty() ? "idx-" + integer_text(index) : std::string(barcode);
}

std::vector<xml::Node> select_panels(const xml::Document& document,
                                     const std::optional<BarcodeList>& barcodes) {
    return select_panel_elements(document, "PanelProduc", barcodes, panel_key);
}

Result<ReportEnd> reverse_convert(const PanelElements& elements,
                                  const std::optional<BarcodeList>& barcodes,
                                  const ReportListeners& report, unsigned threads,
                                  const DocumentSink& sink) {
    // The spans already carry their keys, so selecting needs no panel element to be read.
    const PanelSelection selection = select_by_key(
        elements.spans.size(), barcodes, [&](std::uint64_t i) { return elements.spans[i].key; });
    // Both cases share one message; only the error kind tells an empty document from a selection
    // that matched nothing.
    if (selection.element_index.empty()) {
        return fail(elements.spans.empty() ? ErrorKind::no_panels : ErrorKind::nothing_selected,
                    "未找到任何板件 (<PanelProduc>) 数据");
    }
    if (report.sink) {
        if (auto told = report.sink(report_start(selection, Direction::reverse, barcodes)); !told) {
            return std::move(told).take_error();
        }
    }

    // The plates are joined by line feeds.
    const bool writing = static_cast<bool>(sink);
    if (writing) {
        if (auto sent = sink(envelope_start); !sent) return std::move(sent).take_error();
    }
    bool first = true;
    // Writes the separator before each plate but the first, so three plates get two line feeds.
    // The flag has no lock, so calls must not overlap.
    const EmitPanel emit = [&](std::string_view plate) -> Result<void> {
        if (!std::exchange(first, false)) {
            if (auto sent = sink("\n"); !sent) return sent;
        }
        return sink(plate);
    };
    // Without a sink the panels are still converted for the report, with an empty emitter. The
    // lambda captures nothing, so conversions share no state through it.
    auto converted = convert_panels(
        elements, selection, {"Name", panel_key}, report, threads,
        [](xml::Node panel, std::string& text, PanelReport*) { return append_panel(text, panel); },
        writing ? emit : EmitPanel{});
    if (!converted) return std::move(converted).take_error();
    if (writing) {
        if (auto sent = sink(envelope_end); !sent) return std::move(sent).take_error();
    }
    return ReportEnd{converted.value(), selection.element_index.size()};
}

}  // namespace dravel
