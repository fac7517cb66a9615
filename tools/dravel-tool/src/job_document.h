#pragma once

// What the tool reads from a document itself, beside the conversion: its
// root, its panels with their barcode keys, and the numbers of a converted
// document that are not finite.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace dravel::tool {

enum class Direction { forward, reverse };

// A panel (a Mirelda plate or a Sontrak PanelProduc) as the conversion
// selects it: its barcode key and the name the conversion reports it by.
struct PanelEntry {
    std::string key;
    std::string name;
};

struct JobDocument {
    std::string root_name;  // local name of the root element
    std::vector<PanelEntry> panels;
};

// Decodes and parses the input as the conversion does and lists the panels
// the given direction would see. Errors are the conversion's own texts.
Result<JobDocument> read_job_document(std::string_view bytes, Direction direction);

// The direction a root element stands for: patchs forward, ProducData_ExpXML
// back; nothing for any other root.
std::optional<Direction> direction_of_root(std::string_view root_name);

// Keys that more than one panel carries, each with the names of its panels, in
// the order the keys first occur.
struct DuplicateKey {
    std::string key;
    std::vector<std::string> names;
};
std::vector<DuplicateKey> duplicate_keys(const std::vector<PanelEntry>& panels);

// Attribute values of a converted document that hold a number that is not
// finite ("NaN", "inf", "-inf"), by panel.
struct NonFiniteValues {
    std::string panel_name;
    std::size_t count = 0;  // attributes affected
    std::string first;      // the first one, as "Element/Attribute=value"
};
std::vector<NonFiniteValues> non_finite_values(std::string_view document, Direction direction);

}  // namespace dravel::tool
