#include "mirelda_to_sontrak/plate_header.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "util/attribute_values.h"
#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/values.h"

namespace dravel {
namespace {

std::string text_attribute(const xml::Document& document, const xml::Element& element,
                           std::string_view name) {
    return std::string(xml::attribute_text(document, element, name));
}

EdgeBanding read_edge_banding(const xml::Document& document, const xml::Element& plate,
                              const xml::Element* banding_element, std::string_view name,
                              std::string_view fallback_name) {
    std::optional<std::string_view> text;
    if (banding_element != nullptr) text = xml::attribute(document, *banding_element, name);
    if (!text) text = xml::attribute(document, plate, name);
    if (!text) text = xml::attribute(document, plate, fallback_name);
    EdgeBanding edge;
    edge.text = std::string(text.value_or("0"));
    // Deliberately untrimmed: " 1" is not a banding of 1.
    edge.value = parse_number(edge.text).value_or(0.0);
    return edge;
}

// One decimal, correctly rounded from the stored double (0.25 gives 0.2,
// 0.45 gives 0.5); non-finite values read like number_text's.
void append_one_decimal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    out.append(buffer.data(), result.ptr);
}

}  // namespace

Banding read_banding(const xml::Document& document, const xml::Element& plate) {
    const xml::Element* banding_element = nullptr;
    if (const xml::Element* bandings = xml::first_child(document, plate, "bandings")) {
        banding_element = xml::first_child(document, *bandings, "banding");
    }
    Banding banding;
    banding.front =
        read_edge_banding(document, plate, banding_element, "bandingfront", "bandingfrontde");
    banding.back =
        read_edge_banding(document, plate, banding_element, "bandingback", "bandingbackde");
    banding.left =
        read_edge_banding(document, plate, banding_element, "bandingleft", "bandingleftde");
    banding.right =
        read_edge_banding(document, plate, banding_element, "bandingright", "bandingrightde");
    return banding;
}

std::string material_text(std::string_view material_name, std::string_view material_colour,
                          double thickness) {
    std::string text;
    if (!material_name.empty()) {
        text += material_name;
        text += '\\';
    }
    text += material_colour;
    text += '-';
    text += integer_text(saturate_to_int32(thickness));
    text += "mm";
    return text;
}

std::string fbface_text(const Banding& banding) {
    std::string text;
    append_one_decimal(text, banding.front.value);
    text += ' ';
    append_one_decimal(text, banding.back.value);
    text += ' ';
    append_one_decimal(text, banding.left.value);
    text += ' ';
    append_one_decimal(text, banding.right.value);
    return text;
}

std::string remark_text(std::string_view plate_remark, std::string_view comments,
                        std::string_view cabinet_remark, std::string_view process_route,
                        std::string_view order_remark) {
    const std::string_view first = trim_text(plate_remark).empty() ? comments : plate_remark;
    std::vector<std::string_view> kept;
    for (std::string_view candidate : {first, cabinet_remark, process_route, order_remark}) {
        const std::string_view trimmed = trim_text(candidate);
        if (trimmed.empty()) continue;
        bool repeated = false;
        for (std::string_view earlier : kept) repeated = repeated || earlier == trimmed;
        if (!repeated) kept.push_back(trimmed);
    }
    std::string text;
    for (std::string_view part : kept) {
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

double cut_width(const PlateHeader& header) {
    return round3(header.width - header.banding.left.value - header.banding.right.value);
}

double cut_depth(const PlateHeader& header) {
    return round3(header.depth - header.banding.front.value - header.banding.back.value);
}

PlateHeader read_plate_header(const xml::Document& document, const xml::Element& plate,
                              double width, double depth) {
    PlateHeader header;
    header.width = width;
    header.depth = depth;
    header.thickness = number_attribute(document, plate, "height");
    header.name = text_attribute(document, plate, "platenickname");
    header.material_text = material_text(xml::attribute_text(document, plate, "materialname"),
                                         xml::attribute_text(document, plate, "materialcolor"),
                                         header.thickness);
    header.barcode0 = text_attribute(document, plate, "numbercode");
    header.barcode1 = text_attribute(document, plate, "numbercode1");
    header.banding = read_banding(document, plate);
    header.fbface_text = fbface_text(header.banding);
    header.cabinet_code = text_attribute(document, plate, "cabinetid");
    const std::string_view sub_order_number = xml::attribute_text(document, plate, "platenumber");
    header.sub_order_number = std::string(sub_order_number.empty() ? "1" : sub_order_number);
    header.order_number = text_attribute(document, plate, "orderid");
    header.product_name = text_attribute(document, plate, "ordername");
    header.customer_name = text_attribute(document, plate, "customername");
    header.cabinet_name = text_attribute(document, plate, "cabinetname");
    header.remark = remark_text(xml::attribute_text(document, plate, "plateremark"),
                                xml::attribute_text(document, plate, "comments"),
                                xml::attribute_text(document, plate, "cabinetremark"),
                                xml::attribute_text(document, plate, "processroute2"),
                                xml::attribute_text(document, plate, "orderremark"));
    return header;
}

std::string panel_produc_start_tag(const PlateHeader& header) {
    const std::string width = number_text(header.width);
    const std::string depth = number_text(header.depth);
    const std::string thickness = number_text(header.thickness);
    const std::string cabinet_code = escape_attr(header.cabinet_code);

    std::string tag = "  <PanelProduc";
    append_attribute(tag, "Name", escape_attr(header.name));
    append_attribute(tag, "Barcode0", escape_attr(header.barcode0));
    append_attribute(tag, "Barcode1", escape_attr(header.barcode1));
    append_attribute(tag, "W", width);
    append_attribute(tag, "D", depth);
    append_attribute(tag, "T", thickness);
    append_attribute(tag, "CutWidth", number_text(cut_width(header)));
    append_attribute(tag, "CutDepth", number_text(cut_depth(header)));
    append_attribute(tag, "Material", escape_attr(header.material_text));
    append_attribute(tag, "FBFace", header.fbface_text);
    append_attribute(tag, "FBWidth", "18 18 18 18");
    append_attribute(tag, "FBDescription", "");
    append_attribute(tag, "roomName", "");
    append_attribute(tag, "roomNum", "");
    append_attribute(tag, "OrderNo", escape_attr(header.order_number));
    append_attribute(tag, "SubOrderNO", escape_attr(header.sub_order_number));
    append_attribute(tag, "ProductName", escape_attr(header.product_name));
    append_attribute(tag, "OrderTime", "");
    append_attribute(tag, "DeliveryTime", "");
    append_attribute(tag, "CustomerName", escape_attr(header.customer_name));
    append_attribute(tag, "CustomerAddress", "");
    append_attribute(tag, "CustomerTel", "");
    append_attribute(tag, "Store", "");
    append_attribute(tag, "StoreAddress", "");
    append_attribute(tag, "StoreTel", "");
    append_attribute(tag, "Designer", "");
    append_attribute(tag, "DesignerTel", "");
    append_attribute(tag, "CstName", escape_attr(header.cabinet_name));
    append_attribute(tag, "CstCode", cabinet_code);
    append_attribute(tag, "CstIndex", cabinet_code);
    append_attribute(tag, "CstWidth", width);
    append_attribute(tag, "CstDepth", depth);
    append_attribute(tag, "CstHeight", thickness);
    append_attribute(tag, "CstCount", "1");
    append_attribute(tag, "FcName", "");
    append_attribute(tag, "FcCode", "");
    append_attribute(tag, "FcWidth", "0");
    append_attribute(tag, "FcDepth", "0");
    append_attribute(tag, "FcHeight", "0");
    append_attribute(tag, "Direction", "+Z");
    append_attribute(tag, "TextureDir", "0");
    append_attribute(tag, "HasTexDir", "1");
    append_attribute(tag, "HorizatalFlag", "");
    append_attribute(tag, "ExprW", "");
    append_attribute(tag, "ExprD", "");
    append_attribute(tag, "VirtualPanel", "");
    append_attribute(tag, "Remark", escape_attr(header.remark));
    append_attribute(tag, "FBImage", "");
    append_attribute(tag, "PanelOrDoor", "Panel");
    append_attribute(tag, "Count", "1");
    tag += " >";
    return tag;
}

}  // namespace dravel
