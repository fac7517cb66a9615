#pragma once

#include <optional>
#include <string>

#include "util/conversion_types.h"
#include "util/xml_node.h"

namespace dravel {

// The PanelProduc text of one plate (no trailing line feed), or nothing.
// The same text appended to `out`, which is left alone when there is none;
// gives whether there is one.
bool append_plate(std::string& out, xml::Node plate, double width, double depth, const LogSink& log);

std::optional<std::string> convert_plate(xml::Node plate,
                                         double width, double depth, const LogSink& log);

}  // namespace dravel
