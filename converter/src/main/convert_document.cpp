#include "main/convert_document.h"

#include "mirelda_to_sontrak/forward_convert.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/decode_input.h"

namespace dravel {

Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes) {
    // UTF-8 input is converted where it stands, without a copy.
    auto input = decode_input_text(bytes);
    if (!input) return std::move(input).take_error();
    const std::string_view text = input.value().text();

    ConversionResult result;
    const LogSink log = [&result](std::string_view line) { result.log.emplace_back(line); };
    const BarcodeList* selection = barcodes ? &*barcodes : nullptr;
    auto output = reverse ? reverse_convert(text, selection, log)
                          : forward_convert(text, selection, log);
    if (!output) return std::move(output).take_error();

    DriverOutput& driver = output.value();
    result.document = std::move(driver.document);
    result.warnings = std::move(driver.warnings);
    result.converted = driver.converted;
    result.total = driver.total;
    return result;
}

}  // namespace dravel
