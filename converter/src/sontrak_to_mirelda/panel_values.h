#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/xml_node.h"

namespace dravel {

// Sontrak attributes as the reverse direction reads them: numbers as
// number_attribute reads them; an absent or malformed Angle as 0.
std::int32_t angle_attribute(xml::Node element);

// The non-empty parts of `text` between runs of white space (the characters
// that trim_text removes).
std::vector<std::string_view> split_white_space(std::string_view text);

struct MaterialParts {
    std::string name;
    std::string colour;
};

// Undoes the forward material text "name\colour-18mm": the thickness suffix
// after the colour's last dash is dropped.
MaterialParts split_material(std::string_view material);

// The FBFace banding texts front, back, left, right; a missing one is "1".
std::array<std::string, 4> split_banding(std::string_view fbface);

// What a Sontrak PanelProduc says about the panel as a whole, unescaped.
struct PanelValues {
    double width = 0;
    double depth = 0;
    double thickness = 0;
    std::string name;
    MaterialParts material;
    std::string barcode0;
    std::string barcode1;
    std::string remark;
    std::string cabinet_name;
    std::string cabinet_code;
    std::string sub_order_number;
    std::array<std::string, 4> banding;  // front, back, left, right
};

PanelValues read_panel_values(xml::Node panel);

}  // namespace dravel
