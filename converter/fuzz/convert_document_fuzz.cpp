// Feeds arbitrary bytes to the conversion entry in both directions, with and
// without a barcode list. A first byte below 4 picks the mode (1: reverse,
// 2: with a list) and is not part of the input; with a list, the text up to
// the first line feed after it holds the barcodes, separated by ",". Any
// other input is converted forward whole, so that plain panel lists serve as
// seeds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/convert_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint8_t mode = 0;
    if (size > 0 && data[0] < 4) {
        mode = data[0];
        input.remove_prefix(1);
    }

    std::optional<dravel::BarcodeList> barcodes;
    if (mode & 2) {
        barcodes.emplace();
        const std::size_t line_end = input.find('\n');
        std::string_view list = input.substr(0, line_end);
        input =
            line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            barcodes->emplace_back(list.substr(0, comma));
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    const auto result = dravel::convert_document(input, (mode & 1) != 0, std::move(barcodes));
    // A failure is one line of text; a success never converts more than it selects.
    if (!result.ok() &&
        (result.error().empty() || result.error().find('\n') != std::string::npos)) {
        __builtin_trap();
    }
    if (result.ok() && result.value().converted > result.value().total) __builtin_trap();
    return 0;
}
