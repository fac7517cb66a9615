#pragma once

// The conversion core's public entry: one call converts one whole document.
//
//   // Mirelda panel list -> Sontrak production document, every plate:
//   auto result = dravel::convert_document(bytes, dravel::Direction::forward, std::nullopt);
//   // Sontrak production document -> Mirelda panel list, two panels by barcode:
//   auto back = dravel::convert_document(bytes, dravel::Direction::reverse,
//                                        dravel::BarcodeList{"A001", "idx-3"});
//   if (!result) print(result.error()); else write(result.value().document);
//   // Every entry takes its choices as one record; the forms above set only
//   // the direction and the barcodes:
//   auto two = dravel::convert_document(bytes, {.direction = dravel::Direction::by_content,
//                                               .threads = 2});
//
// `bytes` is the raw file content (UTF-8, UTF-16 with a byte-order mark, or
// GBK); the document comes back as UTF-8 without a byte-order mark. The
// Sontrak document has no final line feed; the Mirelda document ends with one.
//
// `barcodes` selects panels by key: forward, the first present of numbercode,
// newnumbercode and platenumber, trimmed; reverse, Barcode0, trimmed. A panel
// whose key would be empty has the key "idx-N", N counting panel elements from
// 0. List entries must match exactly, untrimmed. No list or an empty list
// selects every panel.
//
// On success the result holds the document, every progress line in `log`,
// one line per skipped plate in `warnings` (forward only; the reverse
// direction reports skipped panels in `log`), the number of panels written
// (`converted`) and selected (`total`). On failure the error text is what the
// user should see: undecodable input, an XML error, or no panel selected.
//
// The panels are converted on `options.threads` threads (0: one per
// processor core); whatever the number, every byte of the result is the
// same. One pass over the input, building no tree, finds the panels; each
// selected panel is then read into a tree of its own as it is converted, so
// that only the panels in hand are ever trees. Whatever fails, the error told is the one a reading
// of the whole input gives: an XML error is the document's first, with its
// position, wherever it falls.
//
// `stream_document` converts the same way but hands the document to `sink`
// piece by piece, in order, as the panels are done, instead of collecting it;
// the result's `document` stays empty. The sink is first called once the
// input has decoded, its panels are found and a panel is selected, so
// undecodable input, a document without panels and most XML errors come
// before any piece. An XML error inside a panel may come after pieces (where
// the document declares no namespace and no panel is selected by barcode,
// the panels are checked as they are converted), as may memory that runs out
// or an error from the sink: the pieces handed over so far stay as they are,
// and a caller writing a file abandons it. An error text from the sink ends
// the conversion and is the error of the result, unchanged unless the input
// also holds an XML error, which wins.
//
// `convert_with_report` is the conversion as the operator's programs use it:
// the document goes to `sink` as above, and the typed account of the
// conversion (dravel/conversion_report.h) goes to `report`, the start once a
// panel is selected (before the first piece of the document), each panel as
// it is done, in panel order, then the end. No log or warning text is built.
// A `sink` left empty asks for no document: nothing is handed on, and a
// panel's report may come without its text (a plate's is not even written).
// The listeners of `options` hear each panel, in every entry, with what each
// prepared of it on the thread that converted it (PanelListener in
// conversion_report.h), just before the report sink gets it.
// `Direction::by_content` lets the document decide the direction, in every
// entry; `bool reverse` stands for Direction::reverse or Direction::forward.
//
// `decode_input` gives the text of a file's bytes as every entry reads them:
// UTF-8 with or without a byte-order mark, UTF-16 with a mark, else GBK.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dravel/conversion_report.h"
#include "dravel/conversion_types.h"

namespace dravel {

// How every error text for a document that the XML reader rejects begins.
inline constexpr std::string_view xml_parse_failure = "XML 解析失败: ";

struct ConversionResult {
    std::string document;
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    std::uint64_t converted = 0;
    std::uint64_t total = 0;
};

struct ConversionOptions {
    Direction direction = Direction::forward;
    std::optional<BarcodeList> barcodes = std::nullopt;  // none, or an empty list: every panel
    unsigned threads = 0;                                // 0: one per processor core
    // Each hears every panel, in the order listed; not owned, and each must
    // outlast the conversion.
    std::vector<AnyPanelListener*> listeners = {};
};

Result<ConversionResult> convert_document(std::string_view bytes, const ConversionOptions& options);
Result<ConversionResult> convert_document(std::string_view bytes, bool reverse,
                                          std::optional<BarcodeList> barcodes);
Result<ConversionResult> convert_document(std::string_view bytes, Direction direction,
                                          std::optional<BarcodeList> barcodes);

Result<ConversionResult> stream_document(std::string_view bytes, const ConversionOptions& options,
                                         const DocumentSink& sink);

Result<ReportEnd> convert_with_report(std::string_view bytes, const ConversionOptions& options,
                                      const DocumentSink& sink, const ReportSink& report);

Result<std::string> decode_input(std::string_view bytes);

}  // namespace dravel
