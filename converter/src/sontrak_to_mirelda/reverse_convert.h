#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_reader.h"

namespace dravel {

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log);

std::vector<const xml::Element*> select_panels(const xml::Document& document,
                                               const BarcodeList* barcodes);

std::string panel_key(const xml::Document& document, const xml::Element& panel, std::size_t index);

// The plate text of one PanelProduc (no trailing line feed), or nothing.
std::optional<std::string> convert_panel(const xml::Document& document, const xml::Element& panel,
                                         const LogSink& log);

}  // namespace dravel
