/*
 * Runs a conversion in either direction and packs the outcome into a ConversionResult. Both entry
 * points hand `run` a small driver that picks the direction; `run` decodes the bytes, calls that
 * driver once and moves its output over. An error from decoding or from the driver is passed on,
 * and the log lines gathered until then are dropped with the result.
 */
#include "main/convert_document.h"

#include "mirelda_to_sontrak/forward_convert.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/decode_input.h"

namespace dravel {
namespace {

// Decodes the input and runs the driver of the direction on its text.
template <class Driver>
Result<ConversionResult> run(std::string_view bytes, bool reverse, const BarcodeList* selection,
                             const Driver& driver) {
    // UTF-8 input is converted where it stands, without a copy.
    auto input = decode_input_text(bytes);
    if (!input) return std::move(input).take_error();
    // `text` is only a view, so `input` has to stay alive until the driver has returned.
    const std::string_view text = input.value().text();

    ConversionResult result;
    // Copies each line, so the driver need not keep its text alive after the call.
    const LogSink log = [&result](std::string_view line) { result.log.emplace_back(line); };
    auto output = driver(text, reverse, selection, log);
    if (!output) return std::move(output).take_error();

    DriverOutput& driven = output.value();
    result.document = std::move(driven.document);
    result.warnings = std::move(driven.warnings);
    result.converted = driven.converted;
    result.total = driven.total;
    return result;
}

}  // namespace

Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes, unsigned threads) {
    // The pointer refers into the `barcodes` parameter, which outlives the call; without a list it
    // is null.
    return run(bytes, reverse, barcodes ? &*barcodes : nullptr,
               [threads](std::string_view text, bool backwards, const BarcodeList* selection,
                         const LogSink& log) {
                   return backwards ? reverse_convert(text, selection, log, threads)
                                    : forward_convert(text, selection, log, threads);
               });
}

Result<ConversionResult> stream_document(std::string_view bytes, bool reverse,
                                         std::optional<BarcodeList> barcodes,
                                         const DocumentSink& sink, unsigned threads) {
    // The lambda can hold `sink` by reference because `run` calls it before returning.
    return run(bytes, reverse, barcodes ? &*barcodes : nullptr,
               [&sink, threads](std::string_view text, bool backwards, const BarcodeList* selection,
                                const LogSink& log) {
                   return backwards ? reverse_convert(text, selection, log, threads, sink)
                                    : forward_convert(text, selection, log, threads, sink);
               });
}

}  // namespace dravel
