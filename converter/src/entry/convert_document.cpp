#include "dravel/convert_document.h"

#include <array>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "base/output_text.h"
#include "dravel/report_lines.h"
#include "drivers/panel_batch.h"
#include "entry/decode_input.h"
#include "mirelda_to_sontrak/forward_convert.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/ordered_work.h"
#include "util/xml_fault.h"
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
Result<ConversionResult> collect(std::string_view bytes, const ConversionOptions& options,
                                 const DocumentSink* sink) {
    ConversionResult result;
    if (!sink) {
        // A panel list converts to about twice its size, a production document
        // to less than its size: room reserved at once and never written costs
        // only address space.
        reserve_room(result.document,
                     (options.direction == Direction::reverse ? 1 : 3) * bytes.size() + 4096);
    }
    ReportLines lines;
    const DocumentSink collect_document = [&result](std::string_view piece) {
        result.document += piece;
        return success();
    };
    auto end = convert_with_report(bytes, options, sink ? *sink : collect_document,
                                   [&lines](const ReportEvent& event) {
                                       append_report_lines(event, lines);
                                       return success();
                                   });
    if (!end) return std::move(end).take_error();
    result.log = std::move(lines.log);
    result.warnings = std::move(lines.warnings);
    result.converted = end.value().converted;
    result.total = end.value().total;
    return result;
}

}  // namespace

namespace {

// Where the panels stand and how they are to be read.
struct FoundPanels {
    xml::Outline outline;
    xml::FragmentReading reading = xml::FragmentReading::trust;
    Direction direction = Direction::forward;
};

// The panels are found by an outline of the text that keeps no tree. Where
// that is safe, the outline passes over each panel's content by its markup
// alone, and the panels are read and checked on the threads that convert
// them; otherwise the whole text is checked first. Both names are watched:
// the content may choose the direction.
Result<FoundPanels> find_panels(std::string_view text, Direction direction,
                                const std::optional<BarcodeList>& barcodes, unsigned threads) {
    const bool selecting = is_selection(barcodes);
    const std::array<xml::WatchedName, 2> watched{
        xml::WatchedName{"plate", selecting ? plate_key : nullptr},
        xml::WatchedName{"PanelProduc", selecting ? panel_key : nullptr}};
    if (!selecting && may_pass_over_panels(text)) {
        auto quick =
            xml::outline_document(text, watched, xml::OutlineReading::pass_over_watched_content,
                                  worker_count(threads, 2));
        if (quick) {
            const Direction taken =
                direction == Direction::by_content ? direction_of(quick.value()) : direction;
            // Every panel converted is checked; panels of the other kind would not be.
            const std::size_t other = taken == Direction::reverse ? 0 : 1;
            if (quick.value().spans[other].empty()) {
                return FoundPanels{std::move(quick).value(), xml::FragmentReading::check, taken};
            }
        }
    }
    auto whole = xml::outline_document(text, watched);
    if (!whole) return xml::parse_failure(std::move(whole).take_error());
    const Direction taken =
        direction == Direction::by_content ? direction_of(whole.value()) : direction;
    return FoundPanels{std::move(whole).value(), xml::FragmentReading::trust, taken};
}

// Input of this size or more is decoded on a thread of its own while the
// panels are looked for in its bytes as they stand, which is what decoding
// gives for UTF-8; below it, a thread costs more than it saves.
constexpr std::size_t smallest_text_decoded_aside = std::size_t{1} << 20;

// Decodes `bytes` on a thread of its own, keeping what the decoding throws
// for the caller to raise; nothing when no thread is to be had, and then the
// caller decodes in turn.
std::optional<std::thread> decode_aside(std::string_view bytes,
                                        std::optional<Result<InputText>>& decoded,
                                        std::exception_ptr& failure) {
    const auto decode = [bytes, &decoded, &failure] {
        try {
            decoded.emplace(decode_input_text(bytes));
        } catch (...) {
            failure = std::current_exception();
        }
    };
    try {
        return std::thread(decode);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The decoded text and its panels: on more than one thread, the outline of
// the bytes taken as UTF-8 runs while they are decoded, and is kept when the
// decoded text is exactly those bytes. Either way the decoding's error comes
// first, then the outline's, as when they run in turn.
Result<void> decode_and_find(std::string_view bytes, Direction direction,
                             const std::optional<BarcodeList>& barcodes, unsigned threads,
                             std::optional<InputText>& input,
                             std::optional<Result<FoundPanels>>& found) {
    if (bytes.size() >= smallest_text_decoded_aside && worker_count(threads, 2) > 1) {
        std::optional<Result<InputText>> decoded;
        std::exception_ptr decoding_failure;
        if (std::optional<std::thread> decoding = decode_aside(bytes, decoded, decoding_failure)) {
            const std::string_view guess =
                bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
            std::optional<Result<FoundPanels>> guessed;
            try {
                guessed.emplace(find_panels(guess, direction, barcodes, threads));
            } catch (...) {
                decoding->join();
                throw;
            }
            decoding->join();
            if (decoding_failure) std::rethrow_exception(decoding_failure);
            if (!*decoded) return std::move(*decoded).take_error();
            input.emplace(std::move(*decoded).value());
            const std::string_view text = input->text();
            if (text.data() == guess.data() && text.size() == guess.size()) {
                found = std::move(guessed);
                return success();
            }
            found.emplace(find_panels(text, direction, barcodes, threads));
            return success();
        }
    }
    auto decoded = decode_input_text(bytes);
    if (!decoded) return std::move(decoded).take_error();
    input.emplace(std::move(decoded).value());
    found.emplace(find_panels(input->text(), direction, barcodes, threads));
    return success();
}

}  // namespace

Result<ReportEnd> convert_with_report(std::string_view bytes, const ConversionOptions& options,
                                      const DocumentSink& sink, const ReportSink& report) {
    const std::optional<BarcodeList>& barcodes = options.barcodes;
    const unsigned threads = options.threads;
    // UTF-8 input is converted where it stands, without a copy. The
    // document's first error is the one told: a conversion of checked panels
    // that fails for any reason before every panel was read asks the whole
    // text for it.
    std::optional<InputText> input;
    std::optional<Result<FoundPanels>> found;
    if (auto decoded = decode_and_find(bytes, options.direction, barcodes, threads, input, found);
        !decoded) {
        return std::move(decoded).take_error();
    }
    if (!*found) return std::move(*found).take_error();
    const std::string_view text = input->text();
    const xml::Outline outline = std::move(found->value().outline);
    const xml::FragmentReading reading = found->value().reading;
    const Direction direction = found->value().direction;
    const auto whole_outline = [&] {
        const std::array<xml::WatchedName, 2> watched{xml::WatchedName{"plate", nullptr},
                                                      xml::WatchedName{"PanelProduc", nullptr}};
        return xml::outline_document(text, watched);
    };

    const bool reverse = direction == Direction::reverse;
    const PanelElements elements{text, outline.spans[reverse ? 1 : 0], reading};
    const ReportListeners listener{report, options.listeners};
    auto end = reverse ? reverse_convert(elements, barcodes, listener, threads, sink)
                       : forward_convert(elements, barcodes, listener, threads, sink);
    if (!end && reading == xml::FragmentReading::check) {
        if (auto checked = whole_outline(); !checked) {
            return xml::parse_failure(std::move(checked).take_error());
        }
    }
    if (end && report) {
        if (auto told = report(end.value()); !told) return std::move(told).take_error();
    }
    return end;
}

Result<ConversionResult> convert_document(std::string_view bytes,
                                          const ConversionOptions& options) {
    return collect(bytes, options, nullptr);
}

Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes) {
    return convert_document(bytes, {.direction = reverse ? Direction::reverse : Direction::forward,
                                    .barcodes = std::move(barcodes)});
}

Result<ConversionResult> convert_document(std::string_view bytes, Direction direction,
                                          std::optional<BarcodeList> barcodes) {
    return convert_document(bytes, {.direction = direction, .barcodes = std::move(barcodes)});
}

Result<ConversionResult> stream_document(std::string_view bytes, const ConversionOptions& options,
                                         const DocumentSink& sink) {
    return collect(bytes, options, &sink);
}

}  // namespace dravel
