#pragma once

// What the forward and the reverse driver share: picking the panel elements
// of a document by barcode key, and converting them, on every core, with a
// typed report of each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dravel/conversion_report.h"
#include "dravel/conversion_types.h"
#include "report/panel_result.h"
#include "util/xml_node.h"
#include "util/xml_outline.h"

namespace dravel {

// A panel element as read, the root of a tree of its own, lent with its
// report.
struct PanelSource {
    xml::Document tree;
};

// Barcode key of a panel element; `index` counts the document's panel
// elements from 0.
using PanelKey = std::string (*)(xml::Node panel, std::size_t index);

// Whether the list narrows the choice: no list and an empty list select all.
bool is_selection(const std::optional<BarcodeList>& barcodes);

// Which of a document's panel elements are converted.
struct PanelSelection {
    std::vector<std::uint64_t> element_index;  // of each selected one, in document order
    std::uint64_t panel_elements = 0;
    std::vector<std::string> missing_barcodes;  // entries naming no panel, once each
};

// With a selection only the elements whose key equals an entry byte for
// byte; `key_at(i)` is the key of element i and is asked only then.
PanelSelection select_by_key(std::uint64_t panel_elements,
                             const std::optional<BarcodeList>& barcodes,
                             const std::function<std::string(std::uint64_t index)>& key_at);

// Every element with this local name in a parsed document, wherever it
// stands, in document order, that `barcodes` selects.
std::vector<xml::Node> select_panel_elements(const xml::Document& document,
                                             std::string_view local_name,
                                             const std::optional<BarcodeList>& barcodes,
                                             PanelKey key);

// Converts one panel into `text` (empty on entry; what it holds is passed
// over unless the panel converted) and gives what became of it; `record` is
// the panel's report, where the conversion notes what it did, null when
// nobody listens. Runs on several threads at once, each on a panel of its own.
using ConvertOne =
    std::function<PanelResult(xml::Node panel, std::string& text, PanelReport* record)>;

// Hands the text of a converted panel on; an error stops the work. Left
// empty, the texts go nowhere.
using EmitPanel = std::function<Result<void>(std::string_view text)>;

// Who listens to a conversion: the sink of its typed report (may be empty)
// and the panels' listeners, who hear each panel just before the sink does.
struct ReportListeners {
    const ReportSink& sink;
    const std::vector<AnyPanelListener*>& panels;
};

// How a driver names and keys its panels.
struct PanelNaming {
    std::string_view name_attribute;  // the name, when non-empty; else "板件{}" from 1
    PanelKey key;
};

// The panel elements of one name as the outline of the document's text
// found them, and how each is read. A panel that does not read stops the
// work with the reader's error (with checked panels, not always the
// document's first).
struct PanelElements {
    std::string_view text;
    const std::vector<xml::ElementSpan>& spans;
    xml::FragmentReading reading = xml::FragmentReading::trust;
};

// The start of the report for this selection; `direction` as taken.
ReportStart report_start(const PanelSelection& selection, Direction direction,
                         const std::optional<BarcodeList>& barcodes);

// Reads each selected panel into a tree of its own and converts it, on
// `threads` threads (0: one per processor core), and reports each, in order,
// the text of a panel that has one emitted just before its report; whatever
// the number of threads, the reports and texts come out exactly as on one.
// Without a report sink or listener the panels note nothing. Gives the number of panels
// that yielded a text, or the first error of `report` or `emit`, which ends
// the work.
Result<std::uint64_t> convert_panels(const PanelElements& elements, const PanelSelection& selection,
                                     const PanelNaming& naming, const ReportListeners& report,
                                     unsigned threads, const ConvertOne& convert,
                                     const EmitPanel& emit);

}  // namespace dravel
