#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_node.h"

namespace dravel {

Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log);

std::vector<xml::Node> select_plates(const xml::Document& document, const BarcodeList* barcodes);

std::string plate_key(xml::Node plate, std::size_t index);

}  // namespace dravel
