#include "dravel/convert_document.h"

#include <array>

#include "base/output_text.h"
#include "dravel/report_lines.h"
#include "mirelda_to_sontrak/forward_convert.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/decode_input.h"
#include "util/xml_outline.h"

namespace dravel {
namespace {

// A document without plates is a production document when it holds its
// panels or its root; anything else is taken for a panel list, whose driver
// names what is missing.
Direction direction_of(const xml::Outline& outline) {
    if (!outline.spans[0].empty()) return Direction::forward;
    const bool production = outline.root_name == "ProducData_ExpXML" || !outline.spans[1].empty();
    return production ? Direction::reverse : Direction::forward;
}

// The log and warnings rendered from the report, with the document collected
// or handed to `sink`.
Result<ConversionResult> collect(std::string_view bytes, Direction direction,
                                 std::optional<BarcodeList> barcodes, const DocumentSink* sink,
                                 unsigned threads) {
    ConversionResult result;
    if (!sink) {
        // A panel list converts to about twice its size, a production document
        // to less than its size: room reserved at once and never written costs
        // only address space.
        reserve_room(result.document,
                     (direction == Direction::reverse ? 1 : 3) * bytes.size() + 4096);
    }
    ReportLines lines;
    const DocumentSink collect_document = [&result](std::string_view piece) {
        result.document += piece;
        return success();
    };
    auto end = convert_with_report(
        bytes, direction, barcodes ? &*barcodes : nullptr, sink ? *sink : collect_document,
        [&lines](const ReportEvent& event) {
            append_report_lines(event, lines);
            return success();
        },
        threads);
    if (!end) return std::move(end).take_error();
    result.log = std::move(lines.log);
    result.warnings = std::move(lines.warnings);
    result.converted = end.value().converted;
    result.total = end.value().total;
    return result;
}

}  // namespace

Result<ReportEnd> convert_with_report(std::string_view bytes, Direction direction,
                                      const BarcodeList* barcodes, const DocumentSink& sink,
                                      const ReportSink& report, unsigned threads) {
    // UTF-8 input is converted where it stands, without a copy.
    auto input = decode_input_text(bytes);
    if (!input) return std::move(input).take_error();
    const std::string_view text = input.value().text();
    // The outline checks the whole text first, so that its first error wins
    // and nothing is converted from a document that will not read; the
    // panels are then read one by one as they are converted. Both names are
    // watched: the content may choose the direction.
    const bool selecting = is_selection(barcodes);
    const std::array<xml::WatchedName, 2> watched{
        xml::WatchedName{"plate", selecting ? plate_key : nullptr},
        xml::WatchedName{"PanelProduc", selecting ? panel_key : nullptr}};
    auto outline = xml::outline_document(text, watched);
    if (!outline) return fail(std::string(xml_parse_failure) + outline.error());
    if (direction == Direction::by_content) direction = direction_of(outline.value());

    auto end =
        direction == Direction::reverse
            ? reverse_convert({text, outline.value().spans[1]}, barcodes, report, threads, sink)
            : forward_convert({text, outline.value().spans[0]}, barcodes, report, threads, sink);
    if (end && report) {
        if (auto told = report(end.value()); !told) return std::move(told).take_error();
    }
    return end;
}

Result<ConversionResult> convert_document(std::string_view bytes, Direction direction,
                                          std::optional<BarcodeList> barcodes, unsigned threads) {
    return collect(bytes, direction, std::move(barcodes), nullptr, threads);
}

Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes, unsigned threads) {
    return convert_document(bytes, reverse ? Direction::reverse : Direction::forward,
                            std::move(barcodes), threads);
}

Result<ConversionResult> stream_document(std::string_view bytes, Direction direction,
                                         std::optional<BarcodeList> barcodes,
                                         const DocumentSink& sink, unsigned threads) {
    return collect(bytes, direction, std::move(barcodes), &sink, threads);
}

Result<ConversionResult> stream_document(std::string_view bytes, bool reverse,
                                         std::optional<BarcodeList> barcodes,
                                         const DocumentSink& sink, unsigned threads) {
    return stream_document(bytes, reverse ? Direction::reverse : Direction::forward,
                           std::move(barcodes), sink, threads);
}

}  // namespace dravel
