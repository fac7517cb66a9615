#pragma once

// One document through the conversion core, with what the operator's tool
// adds around it: the wrong kind of document named, barcodes that match no
// panel or several panels warned about.

#include <string>
#include <string_view>
#include <vector>

#include "job_document.h"
#include "main/convert_document.h"
#include "util/result.h"

namespace dravel::tool {

struct JobConversion {
    JobDocument input;
    ConversionResult result;
    // The tool's own warnings about the barcode selection, one line each.
    std::vector<std::string> selection_warnings;
};

// Converts the input bytes in the given direction, selecting the panels whose
// key is in `barcodes` (all panels when it is empty). Fails with the core's
// text, or with the tool's when the input is the other direction's document or
// when no barcode matches.
Result<JobConversion> convert_job(std::string_view bytes, Direction direction,
                                  const std::vector<std::string>& barcodes);

// The skipped panels, one line each with its reason, as the core reports
// them: forward in its warnings, reverse in its log.
std::vector<std::string> skipped_lines(const ConversionResult& result, Direction direction);

// "板件 {} 块（选中 {} 块，跳过 {} 块）"
std::string panel_counts(const ConversionResult& result);

}  // namespace dravel::tool
