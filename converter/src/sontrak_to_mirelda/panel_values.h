#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/sontrak_panel.h"

namespace dravel {

// Sontrak numbers as the reverse direction reads them, like both directions'
// number attributes: the text exactly as written, an absent one as "0", an
// unreadable one as 0.
double number_value(std::optional<std::string_view> text);
// A feature's attribute by its unprefixed name, as written.
std::optional<std::string_view> feature_attribute(const Feature& feature, std::string_view name);
double feature_number(const Feature& feature, std::string_view name);
// An absent or malformed Angle reads as 0.
std::int32_t angle_attribute(const Feature& feature);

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

PanelValues read_panel_values(const PanelView& panel);

}  // namespace dravel
