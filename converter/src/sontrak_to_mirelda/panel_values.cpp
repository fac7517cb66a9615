#include "sontrak_to_mirelda/panel_values.h"

#include <algorithm>

#include "base/text_rules.h"
#include "base/utf8.h"

namespace dravel {
namespace {

// Length of the character at `text`'s start when it is white space, else 0.
// trim_text holds the one definition of white space.
std::size_t white_space_length(std::string_view text) {
    const std::size_t length = decode_utf8_at(text, 0).length;
    return trim_text(text.substr(0, length)).empty() ? length : 0;
}

std::string text_or(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

}  // namespace

std::int32_t angle_attribute(xml::Node element) {
    return parse_int32(element.value("Angle")).value_or(0);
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
        if (position > part_start) parts.push_back(text.substr(part_start, position - part_start));
        position += space;
        part_start = position;
    }
    if (position > part_start) parts.push_back(text.substr(part_start, position - part_start));
    return parts;
}

MaterialParts split_material(std::string_view material) {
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
    for (std::size_t i = 0; i < banding.size() && i < parts.size(); ++i) {
        banding[i] = std::string(parts[i]);
    }
    return banding;
}

PanelValues read_panel_values(xml::Node panel) {
    const auto text = [&](std::string_view name) { return panel.value(name); };
    PanelValues values;
    values.width = panel.number("W");
    values.depth = panel.number("D");
    values.thickness = panel.number("T");
    values.name = std::string(text("Name"));
    values.material = split_material(text("Material"));
    values.barcode0 = std::string(text("Barcode0"));
    values.barcode1 = std::string(text("Barcode1"));
    values.remark = std::string(text("Remark"));
    values.cabinet_name = std::string(text("CstName"));
    values.cabinet_code = text_or(text("CstCode"), text("CstIndex"));
    values.sub_order_number = text_or(text("SubOrderNO"), "1");
    values.banding = split_banding(text("FBFace"));
    return values;
}

}  // namespace dravel
