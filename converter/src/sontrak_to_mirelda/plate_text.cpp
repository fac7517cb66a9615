#include "sontrak_to_mirelda/plate_text.h"

#include <string_view>
#include <vector>

#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/values.h"

namespace dravel {
namespace {

std::string triple_text(const Triple& triple) {
    std::string text(1, '(');
    text += number_text(triple.x);
    text += ',';
    text += number_text(triple.y);
    text += ',';
    text += number_text(triple.z);
    text += ')';
    return text;
}

std::string point_line(const Point& from, const Point& to) {
    std::string line = "          <point";
    append_attribute(line, "startpoint", triple_text({round3(from.x), round3(-from.y), 0}));
    append_attribute(line, "endpoint", triple_text({round3(to.x), round3(-to.y), 0}));
    append_attribute(line, "radius", "-1");
    append_attribute(line, "arcdirection", "3");
    append_attribute(line, "center", "(0,0,0)");
    append_attribute(line, "fb", "1");
    return line + "/>";
}

std::string hole_line(const PlateHole& hole) {
    std::string line = "          <hole";
    append_attribute(line, "point", triple_text(hole.point));
    append_attribute(line, "diameter", number_text(hole.diameter));
    append_attribute(line, "depth", number_text(hole.depth));
    append_attribute(line, "direction", hole.direction);
    append_attribute(line, "positionside", hole.side);
    append_attribute(line, "drilldirection", triple_text(hole.drill_direction));
    append_attribute(line, "holetag", escape_attr(hole.tag));
    return line + "/>";
}

std::string slotting_line(const PlateSlotting& slotting) {
    std::string line = "          <slotting";
    append_attribute(line, "positionside", slotting.side);
    append_attribute(line, "slottingstartx", number_text(slotting.start.x));
    append_attribute(line, "slottingstarty", number_text(slotting.start.y));
    append_attribute(line, "slottingstartz", number_text(slotting.start.z));
    append_attribute(line, "slottingendx", number_text(slotting.end.x));
    append_attribute(line, "slottingendy", number_text(slotting.end.y));
    append_attribute(line, "slottingendz", number_text(slotting.end.z));
    append_attribute(line, "slottingwidth", number_text(slotting.width));
    append_attribute(line, "slottingdepth", number_text(slotting.depth));
    append_attribute(line, "specialtype", "0");
    append_attribute(line, "drilldirection", triple_text(slotting.drill_direction));
    append_attribute(line, "startpoint", "0");
    append_attribute(line, "HardwareNum", "0");
    return line + "/>";
}

std::string plate_start_tag(const PanelValues& values) {
    const auto& [front, back, left, right] = values.banding;
    std::string line = "      <plate";
    append_attribute(line, "orderid", "");
    append_attribute(line, "ordername", "");
    append_attribute(line, "dealername", "暂无经销商");
    append_attribute(line, "platenumber", escape_attr(values.sub_order_number));
    append_attribute(line, "cabinetid", escape_attr(values.cabinet_code));
    append_attribute(line, "cabinetname", escape_attr(values.cabinet_name));
    append_attribute(line, "platenickname", escape_attr(values.name));
    append_attribute(line, "comments", escape_attr(values.remark));
    append_attribute(line, "plateremark", escape_attr(values.remark));
    append_attribute(line, "cabinetremark", "");
    append_attribute(line, "processroute2", "");
    append_attribute(line, "width", number_text(values.width));
    append_attribute(line, "depth", number_text(values.depth));
    append_attribute(line, "height", number_text(values.thickness));
    append_attribute(line, "plateflag", "层板");
    append_attribute(line, "materialname", escape_attr(values.material.name));
    append_attribute(line, "materialcolor", escape_attr(values.material.colour));
    append_attribute(line, "mapstype", "竖纹");
    append_attribute(line, "customername", "");
    // FBFace normally holds plain numbers, but any text can arrive; escaping
    // keeps the document well-formed and leaves numbers unchanged.
    append_attribute(line, "bandingfrontde", escape_attr(front));
    append_attribute(line, "bandingbackde", escape_attr(back));
    append_attribute(line, "bandingleftde", escape_attr(left));
    append_attribute(line, "bandingrightde", escape_attr(right));
    append_attribute(line, "numbercode", escape_attr(values.barcode0));
    append_attribute(line, "numbercode1", escape_attr(values.barcode1));
    append_attribute(line, "platemassnum", "1");
    return line + ">";
}

std::string banding_line(const PanelValues& values) {
    const auto& [front, back, left, right] = values.banding;
    std::string line = "          <banding";
    append_attribute(line, "bandingfront", escape_attr(front));
    append_attribute(line, "bandingback", escape_attr(back));
    append_attribute(line, "bandingleft", escape_attr(left));
    append_attribute(line, "bandingright", escape_attr(right));
    return line + "/>";
}

// The outline as a closed ring: the last segment returns to the first point.
void append_points(std::vector<std::string>& lines, const std::vector<Point>& outline) {
    if (outline.empty()) {
        lines.emplace_back("        <points/>");
        return;
    }
    lines.emplace_back("        <points>");
    for (std::size_t i = 0; i < outline.size(); ++i) {
        lines.push_back(point_line(outline[i], outline[(i + 1) % outline.size()]));
    }
    lines.emplace_back("        </points>");
}

}  // namespace

std::string plate_text(const PanelValues& values, const PanelFeatures& features) {
    std::vector<std::string> lines;
    lines.push_back(plate_start_tag(values));
    lines.emplace_back("        <bandings>");
    lines.push_back(banding_line(values));
    lines.emplace_back("        </bandings>");
    lines.emplace_back("        <grooves/>");
    lines.emplace_back("        <slotlines/>");
    append_points(lines, features.outline);
    lines.emplace_back("        <holes>");
    for (const PlateHole& hole : features.holes) lines.push_back(hole_line(hole));
    lines.emplace_back("        </holes>");
    lines.emplace_back("        <slottings>");
    for (const PlateSlotting& slotting : features.slottings) {
        lines.push_back(slotting_line(slotting));
    }
    lines.emplace_back("        </slottings>");
    lines.emplace_back("        <corners/>");
    lines.emplace_back("      </plate>");
    return join_lines(lines);
}

}  // namespace dravel
