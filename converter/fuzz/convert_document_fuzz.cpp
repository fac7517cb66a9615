// Feeds arbitrary bytes to the conversion entry in both directions, with and
// without a barcode list. The first byte picks the mode; with a list, the
// text up to the first line feed after it holds the barcodes, separated by ",".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "main/convert_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<dravel::BarcodeList> barcodes;
    if (mode & 2) {
        barcodes.emplace();
        const std::size_t line_end = input.find('\n');
        std::string_view list = input.substr(0, line_end);
        input = line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            barcodes->emplace_back(list.substr(0, comma));
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    const auto result = dravel::convert_document(input, (mode & 1) != 0, std::move(barcodes));
    if (result.ok() && result.value().converted > result.value().total) __builtin_trap();
    return 0;
}
