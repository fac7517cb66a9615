/*
 * Turns one plate element into the values of a PanelProduc and writes them as its start tag.
 * Reading comes first: the attributes are copied into a PlateHeader, and the material, banding and
 * remark texts are put together on the way. Writing then works from that struct alone, so it needs
 * no access to the input document. The cut sizes are not stored but worked out from size and
 * banding when the tag is written.
 */
#include "mirelda_to_sontrak/plate_header.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "util/tag_writer.h"
#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {
namespace {

// Each step runs only if the one before gave no value, so an attribute that is found ends the
// search even if its text is not a number.
EdgeBanding read_edge_banding(xml::Node plate, xml::Node banding_element, std::string_view name,
                              std::string_view fallback_name) {
    std::optional<std::string_view> text;
    if (banding_element) text = banding_element.attr(name);
    if (!text) text = plate.attr(name);
    if (!text) text = plate.attr(fallback_name);
    EdgeBanding edge;
    // Text and number are kept side by side and can differ: text that does not parse stays as it
    // is while its value becomes 0.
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
    // The longest finite double has 309 digits before the point; with sign, point and one decimal
    // that makes 312 characters, so the conversion always fits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    out.append(buffer.data(), result.ptr);
}

}  // namespace

// The fallback is decided edge by edge: a banding element that gives only the front still leaves
// the other three to the plate's own attributes. Without such an element the node stays empty and
// the lookup starts at the plate.
Banding read_banding(xml::Node plate) {
    xml::Node banding_element;
    if (const xml::Node bandings = plate.child("bandings")) {
        banding_element = bandings.child("banding");
    }
    Banding banding;
    banding.front = read_edge_banding(plate, banding_element, "bandingfront", "bandingfrontde");
    banding.back = read_edge_banding(plate, banding_element, "bandingback", "bandingbackde");
    banding.left = read_edge_banding(plate, banding_element, "bandingleft", "bandingleftde");
    banding.right = read_edge_banding(plate, banding_element, "bandingright", "bandingrightde");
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

// The edges are told apart by position alone, so their order must stay fixed. Values 1, 0.45, 0
// and 2 give "1.0 0.5 0.0 2.0".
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
    // The comments only stand in for a blank plate remark; when both have text, the comments are
    // dropped.
    const std::string_view first = trim_text(plate_remark).empty() ? comments : plate_remark;
    std::vector<std::string_view> kept;
    for (std::string_view candidate : {first, cabinet_remark, process_route, order_remark}) {
        const std::string_view trimmed = trim_text(candidate);
        if (trimmed.empty()) continue;
        // Texts are compared whole after trimming, and the first one keeps its place: "rush", "
        // rush ", "" and "B" become "rush B".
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

// Left and right banding both take up width, so 600 with 1 on each side is cut at 598.
double cut_width(const PlateHeader& header) {
    return round3(header.width - header.banding.left.value - header.banding.right.value);
}

// The depth runs from front to back, so these two edges reduce it, matching how the cutting
// outline moves its sides.
double cut_depth(const PlateHeader& header) {
    return round3(header.depth - header.banding.front.value - header.banding.back.value);
}

// Width and depth come from the caller, while the thickness is the plate's "height". The thickness
// must be set before the material text and the banding before its face text, as each is built from
// the other.
PlateHeader read_plate_header(xml::Node plate, double width, double depth) {
    PlateHeader header;
    header.width = width;
    header.depth = depth;
    header.thickness = plate.number("height");
    header.name = std::string(plate.value("platenickname"));
    header.material_text =
        material_text(plate.value("materialname"), plate.value("materialcolor"), header.thickness);
    header.barcode0 = std::string(plate.value("numbercode"));
    header.barcode1 = std::string(plate.value("numbercode1"));
    header.banding = read_banding(plate);
    header.fbface_text = fbface_text(header.banding);
    header.cabinet_code = std::string(plate.value("cabinetid"));
    // An empty plate number becomes "1", so the sub-order number is never blank.
    const std::string_view sub_order_number = plate.value("platenumber");
    header.sub_order_number = std::string(sub_order_number.empty() ? "1" : sub_order_number);
    header.order_number = std::string(plate.value("orderid"));
    header.product_name = std::string(plate.value("ordername"));
    header.customer_name = std::string(plate.value("customername"));
    header.cabinet_name = std::string(plate.value("cabinetname"));
    header.remark = remark_text(plate.value("plateremark"), plate.value("comments"),
                                plate.value("cabinetremark"), plate.value("processroute2"),
                                plate.value("orderremark"));
    return header;
}

// The tag ends with ">" and is not closed here, so the caller has to write the content and the end
// tag. W and D carry the full size, CutWidth and CutDepth the size less banding. The Cst sizes
// repeat those of the plate, and the cabinet code serves as both CstCode and CstIndex.
void write_panel_produc_start_tag(TagWriter& tags, const PlateHeader& header) {
    // Runs of attributes with fixed values are written as one text each.
    tags.open(2, "PanelProduc")
        .attr("Name", header.name)
        .attr("Barcode0", header.barcode0)
        .attr("Barcode1", header.barcode1)
        .number("W", header.width)
        .number("D", header.depth)
        .number("T", header.thickness)
        .number("CutWidth", cut_width(header))
        .number("CutDepth", cut_depth(header))
        .attr("Material", header.material_text)
        .plain("FBFace", header.fbface_text)
        .raw(R"( FBWidth="18 18 18 18" FBDescription="" roomName="" roomNum="")")
        .attr("OrderNo", header.order_number)
        .attr("SubOrderNO", header.sub_order_number)
        .attr("ProductName", header.product_name)
        .raw(R"( OrderTime="" DeliveryTime="")")
        .attr("CustomerName", header.customer_name)
        .raw(R"( CustomerAddress="" CustomerTel="" Store="" StoreAddress="" StoreTel="")"
             R"( Designer="" DesignerTel="")")
        .attr("CstName", header.cabinet_name)
        .attr("CstCode", header.cabinet_code)
        .attr("CstIndex", header.cabinet_code)
        .number("CstWidth", header.width)
        .number("CstDepth", header.depth)
        .number("CstHeight", header.thickness)
        .raw(R"( CstCount="1" FcName="" FcCode="" FcWidth="0" FcDepth="0" FcHeight="0")"
             R"( Direction="+Z" TextureDir="0" HasTexDir="1" HorizatalFlag="" ExprW="" ExprD="")"
             R"( VirtualPanel="")")
        .attr("Remark", header.remark)
        .raw(R"( FBImage="" PanelOrDoor="Panel" Count="1" >)");
}

// Gives the same tag as a string of its own by pointing a temporary writer at a local one.
std::string panel_produc_start_tag(const PlateHeader& header) {
    std::string tag;
    TagWriter tags(tag);
    write_panel_produc_start_tag(tags, header);
    return tag;
}

}  // namespace dravel
