#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_reader.h"

namespace dravel {

Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log);

std::vector<const xml::Element*> select_plates(const xml::Document& document,
                                               const BarcodeList* barcodes);

std::string plate_key(const xml::Document& document, const xml::Element& plate, std::size_t index);

}  // namespace dravel
