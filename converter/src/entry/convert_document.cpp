#include "dravel/convert_document.h"

#include <array>
#include <optional>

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

// A panel can be checked on its own as it stands in the document only when
// no namespace is declared anywhere; and the reader's limits on elements and
// attributes, counted over the whole document, cannot be reached by a text
// of this size.
bool may_pass_over_panels(std::string_view text) {
    constexpr std::uint64_t smallest_text_reaching_a_limit = std::uint64_t{12} << 30;
    return text.size() < smallest_text_reaching_a_limit &&
           text.find("xmlns") == std::string_view::npos;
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
    // The panels are found first, by an outline of the text that keeps no
    // tree. Where that is safe, the outline passes over each panel's content
    // by its markup alone, and the panels are read and checked on the
    // threads that convert them; otherwise the whole text is checked first.
    // Either way the document's first error is the one told: a conversion
    // that fails for any reason before every panel was read asks the whole
    // text for it. Both names are watched: the content may choose the
    // direction.
    const bool selecting = is_selection(barcodes);
    const std::array<xml::WatchedName, 2> watched{
        xml::WatchedName{"plate", selecting ? plate_key : nullptr},
        xml::WatchedName{"PanelProduc", selecting ? panel_key : nullptr}};
    const auto whole_outline = [&] { return xml::outline_document(text, watched); };
    std::optional<xml::Outline> outline;
    xml::FragmentReading reading = xml::FragmentReading::trust;
    if (!selecting && may_pass_over_panels(text)) {
        auto quick =
            xml::outline_document(text, watched, xml::OutlineReading::pass_over_watched_content);
        if (quick) {
            if (direction == Direction::by_content) direction = direction_of(quick.value());
            // Every panel converted is checked; panels of the other kind would not be.
            const std::size_t other = direction == Direction::reverse ? 0 : 1;
            if (quick.value().spans[other].empty()) {
                outline = std::move(quick).value();
                reading = xml::FragmentReading::check;
            }
        }
    }
    if (!outline) {
        auto whole = whole_outline();
        if (!whole) return fail(std::string(xml_parse_failure) + whole.error());
        outline = std::move(whole).value();
        if (direction == Direction::by_content) direction = direction_of(*outline);
    }

    const bool reverse = direction == Direction::reverse;
    const PanelElements elements{text, outline->spans[reverse ? 1 : 0], reading};
    auto end = reverse ? reverse_convert(elements, barcodes, report, threads, sink)
                       : forward_convert(elements, barcodes, report, threads, sink);
    if (!end && reading == xml::FragmentReading::check) {
        if (auto checked = whole_outline(); !checked) {
            return fail(std::string(xml_parse_failure) + checked.error());
        }
    }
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
