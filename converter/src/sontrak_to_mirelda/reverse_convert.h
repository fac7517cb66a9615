#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_node.h"

namespace dravel {

Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log);

std::vector<xml::Node> select_panels(const xml::Document& document, const BarcodeList* barcodes);

std::string panel_key(xml::Node panel, std::size_t index);

// The plate text of one PanelProduc (no trailing line feed), or nothing.
std::optional<std::string> convert_panel(xml::Node panel, const LogSink& log);
// The same text appended to `out`, which is left alone when there is none;
// gives whether there is one.
bool append_panel(std::string& out, xml::Node panel, const LogSink& log);

}  // namespace dravel
