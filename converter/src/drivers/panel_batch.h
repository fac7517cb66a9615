#pragma once

// What the forward and the reverse driver share: picking the panel elements
// of a document by barcode key, and converting them one by one with the
// progress lines around each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/conversion_types.h"
#include "util/xml_node.h"

namespace dravel {

// Barcode key of a panel element; `index` counts the document's panel
// elements from 0.
using PanelKey = std::string (*)(xml::Node panel,
                                 std::size_t index);

// Whether the list narrows the choice: no list and an empty list select all.
bool is_selection(const BarcodeList* barcodes);

// Every element with this local name, wherever it stands, in document order;
// with a selection only those whose key equals an entry byte for byte.
std::vector<xml::Node> select_panel_elements(const xml::Document& document,
                                             std::string_view local_name,
                                             const BarcodeList* barcodes, PanelKey key);

// Converts one panel, given its name for messages, by appending its text to
// the document being written; gives whether there was one.
using ConvertOne = std::function<bool(xml::Node panel, const std::string& name)>;

// Logs the start line, then for each panel its progress line before
// converting it, then the completion line; gives the number of panels that
// yielded a text. A panel's name is its attribute `name_attribute` when
// non-empty, else "板件{}" with its number from 1.
std::uint64_t convert_panels(const std::vector<xml::Node>& panels,
                             std::string_view name_attribute, const BarcodeList* barcodes,
                             const LogSink& log, const ConvertOne& convert);

}  // namespace dravel
