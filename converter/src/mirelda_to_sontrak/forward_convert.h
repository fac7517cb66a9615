#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_node.h"

namespace dravel {

// Hands the Sontrak document to `sink` piece by piece, converting the plates
// on `threads` threads (0: one per processor core). Nothing reaches the sink
// unless the text parses and a plate is selected; an error of the sink ends
// the conversion with that error.
Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads,
                                     const DocumentSink& sink);

// The same with the document collected in the output.
Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads = 0);

std::vector<xml::Node> select_plates(const xml::Document& document, const BarcodeList* barcodes);

std::string plate_key(xml::Node plate, std::size_t index);

}  // namespace dravel
