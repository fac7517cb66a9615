#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "findings/sontrak_panels.h"

namespace dravel::findings {

// Parses a small document of the tests' own; the views of the XML reader are
// copied into the records, so the text may go away afterwards.
inline std::vector<PanelView> panels_from_text(const std::string& text) {
    Result<std::vector<PanelView>> panels = read_sontrak_panels(text);
    EXPECT_TRUE(panels.ok()) << panels.error();
    if (!panels) return {};
    return std::move(panels).value();
}

// One panel whose Face0 has the outline 0..600 × -400..0 and the given features.
inline std::string panel_with_face(const std::string& face_content) {
    return "<ProducData_ExpXML Version=\"2\"><PanelProduc Name=\"P\" W=\"600\" D=\"400\" T=\"18\">"
           "<PanelFace Index=\"0\" Barcode=\"B\"><OutLine>"
           "<Vertex Value=\"0 -0 0\" /><Vertex Value=\"0 -400 0\" /><Vertex Value=\"600 -400 0\" />"
           "<Vertex Value=\"600 -0 0\" /></OutLine>" +
           face_content + "</PanelFace></PanelProduc></ProducData_ExpXML>";
}

}  // namespace dravel::findings
