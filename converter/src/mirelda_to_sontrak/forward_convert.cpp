/*
 * Converts the selected plates of a document and streams the result: envelope start, panels,
 * envelope end. Selection runs on the keys stored with the element spans and comes first, so an
 * empty selection fails before a listener or the sink hears anything. After that the first error
 * ends the run, which can leave a sink with the start of a document and no end tag.
 */
#include "mirelda_to_sontrak/forward_convert.h"

#include <optional>
#include <utility>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "drivers/panel_batch.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "report/panel_result.h"

namespace dravel {
namespace {

constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
constexpr std::string_view root_start_tag = R"(<ProducData_ExpXML Version="2">)";
constexpr std::string_view root_end_tag = "</ProducData_ExpXML>";

}  // namespace

std::string plate_key(xml::Node plate, std::size_t index) {
    // The first of these that exists decides, even when it is empty.
    for (const std::string_view name : {"numbercode", "newnumbercode", "platenumber"}) {
        const auto value = plate.attr(name);
        if (!value) continue;
        const std::string_view key = trim_text(*value);
        // Stopping here keeps a blank code from falling through to the next name: with a blank
        // `numbercode` and `newnumbercode` "A7", the plate at index 3 gets "idx-3". Were
        // `numbercode` absent, the key would be "A7".
        if (key.empty()) break;
        return std::string(key);
    }
    return "idx-" + integer_text(index);
}

std::vector<xml::Node> select_plates(const xml::Document& document,
                                     const std::optional<BarcodeList>& barcodes) {
    return select_panel_elements(document, "plate", barcodes, plate_key);
}

Result<ReportEnd> forward_convert(const PanelElements& elements,
                                  const std::optional<BarcodeList>& barcodes,
                                  const ReportListeners& report, unsigned threads,
                                  const DocumentSink& sink) {
    const PanelSelection selection = select_by_key(
        elements.spans.size(), barcodes, [&](std::uint64_t i) { return elements.spans[i].key; });
    // The two errors share one message; the kind tells a document without plates from a list of
    // barcodes that matched none.
    if (selection.element_index.empty()) {
        return fail(elements.spans.empty() ? ErrorKind::no_panels : ErrorKind::nothing_selected,
                    "未找到任何板件 (<plate>) 数据");
    }
    // The report starts before the first document text is sent, so a listener that refuses it
    // leaves the sink empty.
    if (report.sink) {
        if (auto told = report.sink(report_start(selection, Direction::forward, barcodes)); !told) {
            return std::move(told).take_error();
        }
    }

    // The envelope lines and the panels, joined by line feeds; each panel
    // carries the line feed before it.
    const bool writing = static_cast<bool>(sink);
    if (writing) {
        std::string start(xml_declaration);
        start += '\n';
        start += root_start_tag;
        if (auto sent = sink(start); !sent) return std::move(sent).take_error();
    }
    auto converted = convert_panels(
        elements, selection, {"platenickname", plate_key}, report, threads,
        [writing](xml::Node plate, std::string& text, PanelReport* record) {
            // Sizes are read raw: " 600" does not convert and counts as 0.
            const double width = plate.number("width");
            const double depth = plate.number("depth");
            // With a listener but no document wanted, the model is built and no text is formatted.
            if (record != nullptr && !writing) {
                return model_plate(plate, width, depth, &record->notes, record->produced);
            }
            text += '\n';
            // Without a record there is nowhere to keep notes or the panel, so neither is
            // collected.
            if (record == nullptr) return append_plate(text, plate, width, depth, nullptr);
            return append_plate(text, plate, width, depth, &record->notes, &record->produced);
        },
        sink);
    if (!converted) return std::move(converted).take_error();
    if (writing) {
        // No panel ends in a line feed, so the end tag brings its own.
        const std::string end = "\n" + std::string(root_end_tag);
        if (auto sent = sink(end); !sent) return std::move(sent).take_error();
    }
    return ReportEnd{converted.value(), selection.element_index.size()};
}

}  // namespace dravel
