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
#include "util/xml_node.h"

namespace dravel {

// Hands the Sontrak document to `sink` piece by piece and its report to
// `report`, converting the plates on `threads` threads (0: one per processor
// core), each read from its span of the outlined text. Nothing reaches the sink or the report
// unless a plate is selected; an error of either ends the conversion with that error.
// An empty sink asks for no document.
Result<ReportEnd> forward_convert(const PanelElements& elements,
                                  const std::optional<BarcodeList>& barcodes,
                                  const ReportListeners& report, unsigned threads,
                                  const DocumentSink& sink);

std::vector<xml::Node> select_plates(const xml::Document& document,
                                     const std::optional<BarcodeList>& barcodes);

std::string plate_key(xml::Node plate, std::size_t index);

}  // namespace dravel
