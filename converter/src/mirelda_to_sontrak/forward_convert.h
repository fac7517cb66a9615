#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_reader.h"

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

std::vector<const xml::Element*> select_plates(const xml::Document& document,
                                               const BarcodeList* barcodes);

std::string plate_key(const xml::Document& document, const xml::Element& plate, std::size_t index);

}  // namespace dravel
