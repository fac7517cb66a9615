#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dravel/sontrak_panel.h"
#include "util/xml_node.h"
#include "util/xml_reader.h"

namespace dravel {

// One PanelProduc element with its PanelFace children, `number` its place
// among the document's panels.
PanelView read_panel(xml::Node panel, std::size_t number);

// Every PanelProduc element of a parsed document, wherever it stands, in
// document order, with its PanelFace children.
std::vector<PanelView> read_panels(const xml::Document& document);

// Why a feature's number attribute, written as `text`, cannot place it; the
// reading of a panel's text and of the record it was written from say the same.
std::string not_finite_problem(std::string_view name, std::string_view text);
std::string negative_problem(std::string_view name, std::string_view text);

}  // namespace dravel
