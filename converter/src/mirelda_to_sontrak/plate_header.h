#pragma once

#include <string>

#include "mirelda_to_sontrak/records.h"
#include "util/xml_reader.h"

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

PlateHeader read_plate_header(const xml::Document& document, const xml::Element& plate,
                              double width, double depth);

// The one-line PanelProduc start tag, two spaces indented.
std::string panel_produc_start_tag(const PlateHeader& header);

inline constexpr const char* panel_produc_end_line = "  </PanelProduc>";

}  // namespace dravel
