#pragma once

#include <string>
#include <string_view>

#include "mirelda_to_sontrak/records.h"
#include "util/tag_writer.h"
#include "util/xml_node.h"

namespace dravel {

// The plain per-plate values of a PanelProduc, as read (unescaped).
struct PlateHeader {
    double width = 0;
    double depth = 0;
    double thickness = 0;
    std::string name;
    std::string material_text;
    std::string barcode0;
    std::string barcode1;
    Banding banding;
    std::string fbface_text;
    std::string cabinet_code;
    std::string sub_order_number;
    std::string order_number;
    std::string product_name;
    std::string customer_name;
    std::string cabinet_name;
    std::string remark;
};

// Banding of the four edges: the plate's first `banding` element, then the
// plate's own attribute, then its "de" variant, then "0".
Banding read_banding(xml::Node plate);

// "name\colour-18mm", or "colour-18mm" without a material name; the
// thickness is truncated toward zero.
std::string material_text(std::string_view material_name, std::string_view material_colour,
                          double thickness);

// The four banding values (front, back, left, right) with one decimal each.
std::string fbface_text(const Banding& banding);

// The remark sources in reading order; blank and repeated texts are left out.
std::string remark_text(std::string_view plate_remark, std::string_view comments,
                        std::string_view cabinet_remark, std::string_view process_route,
                        std::string_view order_remark);

double cut_width(const PlateHeader& header);
double cut_depth(const PlateHeader& header);

PlateHeader read_plate_header(xml::Node plate, double width, double depth);

// The one-line PanelProduc start tag, two spaces indented.
void write_panel_produc_start_tag(TagWriter& tags, const PlateHeader& header);
std::string panel_produc_start_tag(const PlateHeader& header);

}  // namespace dravel
