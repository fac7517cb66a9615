/*
 * Turns the texts of a panel and its features into numbers, strings and word lists. Absent or
 * unreadable text falls back to a default, so no function here reports an error. Feature numbers
 * pass through feature_attribute and then number_value, while read_panel_values gathers what
 * concerns the whole panel. The parts from split_white_space are views into the caller's text,
 * which must outlive them.
 */
#include "sontrak_to_mirelda/panel_values.h"

#include <algorithm>

#include "base/text_rules.h"
#include "base/utf8.h"

namespace dravel {
namespace {

// Length of the character at `text`'s start when it is white space, else 0.
// trim_text holds the one definition of white space.
std::size_t white_space_length(std::string_view text) {
    // Cutting off one whole character first lets a multi-byte space be tested, and later skipped,
    // as a unit.
    const std::size_t length = decode_utf8_at(text, 0).length;
    return trim_text(text.substr(0, length)).empty() ? length : 0;
}

std::string text_or(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

}  // namespace

double number_value(std::optional<std::string_view> text) {
    return parse_number(text.value_or("0")).value_or(0.0);
}

std::optional<std::string_view> feature_attribute(const Feature& feature, std::string_view name) {
    // With duplicate names the first attribute wins.
    for (const AttributeText& attribute : feature.attributes) {
        if (attribute.name == name) return attribute.value;
    }
    return std::nullopt;
}

double feature_number(const Feature& feature, std::string_view name) {
    return number_value(feature_attribute(feature, name));
}

std::int32_t angle_attribute(const Feature& feature) {
    return parse_int32(feature_attribute(feature, "Angle").value_or("")).value_or(0);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t part_start = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t space = white_space_length(text.substr(position));
        if (space == 0) {
            position += decode_utf8_at(text, position).length;
            continue;
        }
        // A part is kept only if it has characters, so runs of spaces and leading ones add
        // nothing: "a  b" yields "a" at the first space, nothing at the second.
        if (position > part_start) parts.push_back(text.substr(part_start, position - part_start));
        position += space;
        part_start = position;
    }
    // The last part has no white space behind it, so the loop has not stored it yet.
    if (position > part_start) parts.push_back(text.substr(part_start, position - part_start));
    return parts;
}

MaterialParts split_material(std::string_view material) {
    // "Oak\White-Matt-18mm" gives the name "Oak" and the colour "White-Matt". A second backslash
    // ends the colour, and without a dash the colour stays whole.
    const std::size_t first = material.find('\\');
    if (first == std::string_view::npos) return {std::string(material), {}};
    std::string_view rest = material.substr(first + 1);
    rest = rest.substr(0, rest.find('\\'));
    const std::size_t dash = rest.rfind('-');
    if (dash != std::string_view::npos) rest = rest.substr(0, dash);
    return {std::string(material.substr(0, first)), std::string(rest)};
}

std::array<std::string, 4> split_banding(std::string_view fbface) {
    std::array<std::string, 4> banding = {"1", "1", "1", "1"};
    const std::vector<std::string_view> parts = split_white_space(fbface);
    // "2 0" gives 2, 0, 1, 1; parts after the fourth are ignored.
    for (std::size_t i = 0; i < banding.size() && i < parts.size(); ++i) {
        banding[i] = std::string(parts[i]);
    }
    return banding;
}

PanelValues read_panel_values(const PanelView& panel) {
    PanelValues values;
    values.width = number_value(panel.width);
    values.depth = number_value(panel.depth);
    values.thickness = number_value(panel.thickness);
    values.name = panel.name;
    values.material = split_material(panel.material);
    values.barcode0 = panel.barcode0;
    values.barcode1 = panel.barcode1;
    values.remark = panel.remark;
    values.cabinet_name = panel.cabinet_name;
    values.cabinet_code = panel.cabinet_code;
    values.sub_order_number = text_or(panel.sub_order_number, "1");
    values.banding = split_banding(panel.fb_face.value_or(""));
    return values;
}

}  // namespace dravel
