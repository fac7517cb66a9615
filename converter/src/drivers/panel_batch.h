#pragma once

// What the forward and the reverse driver share: picking the panel elements
// of a document by barcode key, and converting them, on every core, with the
// progress lines around each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/result.h"
#include "util/xml_node.h"

namespace dravel {

// Barcode key of a panel element; `index` counts the document's panel
// elements from 0.
using PanelKey = std::string (*)(xml::Node panel, std::size_t index);

// Whether the list narrows the choice: no list and an empty list select all.
bool is_selection(const BarcodeList* barcodes);

// Every element with this local name, wherever it stands, in document order;
// with a selection only those whose key equals an entry byte for byte.
std::vector<xml::Node> select_panel_elements(const xml::Document& document,
                                             std::string_view local_name,
                                             const BarcodeList* barcodes, PanelKey key);

// What converting one panel leaves for the document, built on a worker
// thread and handed on in panel order.
struct PanelOutput {
    std::string text;                   // the panel's text, when it has one
    std::vector<std::string> log;       // its progress line, then what it logged
    std::vector<std::string> warnings;  // why it was skipped
};

// Converts one panel, given its name for messages, into `out.text` (which is
// empty on entry), logging through `log` and adding its warnings to `out`;
// gives whether there was a text. Runs on several threads at once, each on a
// panel of its own.
using ConvertOne = std::function<bool(xml::Node panel, const std::string& name, const LogSink& log,
                                      PanelOutput& out)>;

// Hands the text of a converted panel on; an error stops the work.
using EmitPanel = std::function<Result<void>(std::string_view text)>;

// Logs the start line, then for each panel its progress line before what its
// conversion logs, then the completion line; emits the texts of the panels
// that have one, in order, and adds their warnings to `warnings`. The panels
// are converted on `threads` threads (0: one per processor core); log lines,
// texts and warnings come out exactly as on one thread. Gives the number of
// panels that yielded a text, or the error of `emit`, which ends the work.
// A panel's name is its attribute `name_attribute` when non-empty, else
// "板件{}" with its number from 1.
Result<std::uint64_t> convert_panels(const std::vector<xml::Node>& panels,
                                     std::string_view name_attribute, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads,
                                     const ConvertOne& convert, const EmitPanel& emit,
                                     std::vector<std::string>& warnings);

}  // namespace dravel
