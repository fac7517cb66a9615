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

// Hands the Mirelda panel list to `sink` piece by piece, converting the
// panels on `threads` threads (0: one per processor core). Nothing reaches
// the sink unless the text parses and a panel is selected; an error of the
// sink ends the conversion with that error.
Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads,
                                     const DocumentSink& sink);

// The same with the document collected in the output.
Result<DriverOutput> reverse_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads = 0);

std::vector<xml::Node> select_panels(const xml::Document& document, const BarcodeList* barcodes);

std::string panel_key(xml::Node panel, std::size_t index);

// The plate text of one PanelProduc (no trailing line feed), or nothing.
std::optional<std::string> convert_panel(xml::Node panel, const LogSink& log);
// The same text appended to `out`, which is left alone when there is none;
// gives whether there is one.
bool append_panel(std::string& out, xml::Node panel, const LogSink& log);

}  // namespace dravel
