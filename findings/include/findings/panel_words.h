#pragma once

// A panel as its own document words it, for telling two versions of it
// apart: the panel element's attributes, and for each kind of part it lists
// (a plate's holes, points, slottings; a Sontrak face's OutLine,
// VerticalDrill, Slot) the texts of those parts.

#include <string>
#include <vector>

#include "dravel/conversion_report.h"
#include "findings/sontrak_panels.h"

namespace dravel::findings {

struct PartList {
    // As the job calls the kind: "holes", "points", or for a Sontrak face
    // "Face0 OutLine", "Face5 VerticalDrill".
    std::string name;
    // The entries are the vertices of one outline, whose order is its shape.
    bool outline = false;
    // Each part as its own text (elements and attribute values, attributes
    // by name, whitespace between them left out), in document order.
    std::vector<std::string> entries;
};

struct PanelWords {
    // The panel element's attributes, then those of the elements that hold
    // its parts ("Face0 Barcode"), sorted by name.
    std::vector<AttributeText> attributes;
    std::vector<PartList> lists;  // sorted by name
};

// The words of the panel element that the report lends (`source`); nothing
// without one.
PanelWords panel_words(const PanelReport& report);

// The panel's own text with what the machine does not read left out: the
// whitespace between elements and attributes, and the attributes' order.
// Empty without the panel element.
std::string panel_own_text(const PanelReport& report);

}  // namespace dravel::findings
