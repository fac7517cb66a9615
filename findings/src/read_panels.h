#pragma once

#include <vector>

#include "findings/sontrak_panels.h"
#include "util/xml_reader.h"

namespace dravel::findings {

// Every PanelProduc element of a parsed document, wherever it stands, in
// document order, with its PanelFace children.
std::vector<PanelView> read_panels(const xml::Document& document);

}  // namespace dravel::findings
