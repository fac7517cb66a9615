#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Receives one log line at a time, without a line ending, in the order the
// lines arise. An empty function means "no sink": callers then build no text.
using LogSink = std::function<void(std::string_view line)>;

// Texts that select panels by barcode key. Null, or an empty list, selects all.
using BarcodeList = std::vector<std::string>;

// Receives the converted document piece by piece, in order; the pieces
// joined are the document. Gives an error text to stop the conversion.
using DocumentSink = std::function<std::optional<std::string>(std::string_view piece)>;

// What a driver (forward or reverse) hands back to the conversion entry.
struct DriverOutput {
    std::string document;  // empty when the document went to a sink
    std::vector<std::string> warnings;
    std::uint64_t converted = 0;
    std::uint64_t total = 0;
};

}  // namespace dravel
