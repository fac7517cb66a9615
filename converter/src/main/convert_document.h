#pragma once

// The conversion core's public entry.
//
//   auto result = dravel::convert_document(bytes, /*reverse=*/false, std::nullopt);
//   if (!result) print(result.error()); else write(result.value().document);
//
// Forward (reverse = false): Mirelda panel list -> Sontrak production document.
// Reverse (reverse = true): Sontrak production document -> Mirelda panel list.
// `barcodes` selects panels by barcode key; no list or an empty list selects all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"

namespace dravel {

struct ConversionResult {
    std::string document;
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    std::uint64_t converted = 0;
    std::uint64_t total = 0;
};

Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes);

}  // namespace dravel
