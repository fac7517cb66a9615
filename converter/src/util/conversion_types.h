#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace dravel {

// Receives one log line at a time, without a line ending, in the order the
// lines arise. An empty function means "no sink": callers then build no text.
using LogSink = std::function<void(std::string_view line)>;

// Texts that select panels by barcode key. Null, or an empty list, selects all.
using BarcodeList = std::vector<std::string>;

// Receives the converted document piece by piece, in order; the pieces
// joined are the document. An error stops the conversion.
using DocumentSink = std::function<Result<void>(std::string_view piece)>;

// What a driver (forward or reverse) hands back to the conversion entry.
struct DriverOutput {
    std::string document;  // empty when the document went to a sink
    std::vector<std::string> warnings;
    std::uint64_t converted = 0;
    std::uint64_t total = 0;
};

}  // namespace dravel
