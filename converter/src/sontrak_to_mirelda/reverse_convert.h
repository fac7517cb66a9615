#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dravel/conversion_report.h"
#include "dravel/conversion_types.h"
#include "drivers/panel_batch.h"
#include "report/panel_result.h"
#include "util/xml_node.h"

namespace dravel {

// Hands the Mirelda panel list to `sink` piece by piece and its report to
// `report`, converting the panels on `threads` threads (0: one per processor
// core), each read from its span of the outlined text. Nothing reaches the sink or the report
// unless a panel is selected; an error of either ends the conversion with that error.
// An empty sink asks for no document.
Result<ReportEnd> reverse_convert(const PanelElements& elements,
                                  const std::optional<BarcodeList>& barcodes,
                                  const ReportListeners& report, unsigned threads,
                                  const DocumentSink& sink);

std::vector<xml::Node> select_panels(const xml::Document& document,
                                     const std::optional<BarcodeList>& barcodes);

std::string panel_key(xml::Node panel, std::size_t index);

// Appends the plate text of one PanelProduc (no trailing line feed) to
// `out`, which is left alone for a panel with a side of size 0.
PanelResult append_panel(std::string& out, xml::Node panel);
// The same text on its own, or why there is none.
PanelText convert_panel(xml::Node panel);

}  // namespace dravel
