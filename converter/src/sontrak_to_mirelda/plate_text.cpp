/*
 * Writes one plate element into the caller's string through a single TagWriter, whose call order
 * is the order of the text. The start tag comes first, then bandings, outline, holes and
 * slottings, then the closing tag. Holes and slottings arrive in Mirelda coordinates and are
 * written as they are, while the outline arrives in Sontrak coordinates and is flipped here. Texts
 * taken from the panel go through attr, fixed ones through raw or plain.
 */
#include "sontrak_to_mirelda/plate_text.h"

#include <string_view>
#include <vector>

#include "util/tag_writer.h"
#include "util/values.h"

namespace dravel {
namespace {

// "(x,y,z)", each number as number_text writes it.
void append_triple(std::string& out, const Triple& triple) {
    out += '(';
    append_number_text(out, triple.x);
    out += ',';
    append_number_text(out, triple.y);
    out += ',';
    append_number_text(out, triple.z);
    out += ')';
}

// The triple is appended directly to the writer's own string between two raw calls, so the three
// steps must keep this order for the value to land inside its quotes.
void triple_attribute(TagWriter& tags, std::string_view name, const Triple& triple) {
    tags.raw(" ").raw(name).raw("=\"");
    append_triple(tags.out(), triple);
    tags.raw("\"");
}

// Negates y, since outline points are still in Sontrak coordinates: a point at (100, 50) is
// written with x 100 and y -50. The closing raw text also ends the tag that open began.
void write_point(TagWriter& tags, const Point& from, const Point& to) {
    tags.open(10, "point");
    triple_attribute(tags, "startpoint", {round3(from.x), round3(-from.y), 0});
    triple_attribute(tags, "endpoint", {round3(to.x), round3(-to.y), 0});
    tags.raw(R"x( radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)x");
}

// The point needs no flip here, as read_panel_features has already negated y and mirrored x for
// back faces. The tag is the drill's name, free text from the input, and so goes through attr.
void write_hole(TagWriter& tags, const PlateHole& hole) {
    tags.open(10, "hole");
    triple_attribute(tags, "point", hole.point);
    tags.number("diameter", hole.diameter).number("depth", hole.depth);
    tags.plain("direction", hole.direction == DrillDirection::vertical ? "1" : "0");
    tags.plain("positionside", position_side_text(hole.side));
    triple_attribute(tags, "drilldirection", hole.drill_direction);
    tags.attr("holetag", hole.tag).raw("/>");
}

// Start and end go out as six separate attributes; only the direction is written as a triple.
void write_slotting(TagWriter& tags, const PlateSlotting& slotting) {
    tags.open(10, "slotting").plain("positionside", position_side_text(slotting.side));
    tags.number("slottingstartx", slotting.start.x)
        .number("slottingstarty", slotting.start.y)
        .number("slottingstartz", slotting.start.z)
        .number("slottingendx", slotting.end.x)
        .number("slottingendy", slotting.end.y)
        .number("slottingendz", slotting.end.z)
        .number("slottingwidth", slotting.width)
        .number("slottingdepth", slotting.depth)
        .raw(R"( specialtype="0")");
    triple_attribute(tags, "drilldirection", slotting.drill_direction);
    tags.raw(R"( startpoint="0" HardwareNum="0"/>)");
}

// Leaves the plate element open for the children that append_plate_text adds. The four bandings
// are unpacked by position, so their order must match split_banding: front, back, left, right.
void write_plate_start_tag(TagWriter& tags, const PanelValues& values) {
    const auto& [front, back, left, right] = values.banding;
    tags.open(6, "plate").raw(R"( orderid="" ordername="" dealername="暂无经销商")");
    // The remark fills two attributes, and the panel's thickness is written as the plate's height.
    tags.attr("platenumber", values.sub_order_number)
        .attr("cabinetid", values.cabinet_code)
        .attr("cabinetname", values.cabinet_name)
        .attr("platenickname", values.name)
        .attr("comments", values.remark)
        .attr("plateremark", values.remark)
        .raw(R"( cabinetremark="" processroute2="")")
        .number("width", values.width)
        .number("depth", values.depth)
        .number("height", values.thickness)
        .raw(R"( plateflag="层板")")
        .attr("materialname", values.material.name)
        .attr("materialcolor", values.material.colour)
        .raw(R"( mapstype="竖纹" customername="")");
    // FBFace normally holds plain numbers, but any text can arrive; escaping
    // keeps the document well-formed and leaves numbers unchanged.
    tags.attr("bandingfrontde", front)
        .attr("bandingbackde", back)
        .attr("bandingleftde", left)
        .attr("bandingrightde", right)
        .attr("numbercode", values.barcode0)
        .attr("numbercode1", values.barcode1)
        .raw(R"( platemassnum="1">)");
}

// Repeats the four banding texts of the start tag in a child element, under names without the "de"
// ending.
void write_bandings(TagWriter& tags, const PanelValues& values) {
    const auto& [front, back, left, right] = values.banding;
    tags.line(8, "<bandings>");
    tags.open(10, "banding")
        .attr("bandingfront", front)
        .attr("bandingback", back)
        .attr("bandingleft", left)
        .attr("bandingright", right)
        .raw("/>");
    tags.line(8, "</bandings>");
}

// The outline as a closed ring: the last segment returns to the first point.
void write_points(TagWriter& tags, const std::vector<Point>& outline) {
    if (outline.empty()) {
        tags.line(8, "<points/>");
        return;
    }
    tags.line(8, "<points>");
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The modulo closes the ring: with four points, index 3 is joined to (3 + 1) % 4 = 0. A
        // single point gives one segment that starts and ends there.
        write_point(tags, outline[i], outline[(i + 1) % outline.size()]);
    }
    tags.line(8, "</points>");
}

}  // namespace

// Grooves, slotlines and corners are written empty for every plate, whereas holes and slottings
// keep their opening and closing tags even when there are none.
void append_plate_text(std::string& out, const PanelValues& values, const PanelFeatures& features) {
    TagWriter tags(out);
    write_plate_start_tag(tags, values);
    write_bandings(tags, values);
    tags.line(8, "<grooves/>");
    tags.line(8, "<slotlines/>");
    write_points(tags, features.outline);
    tags.line(8, "<holes>");
    // Holes keep the order in which read_panel_features gathered them.
    for (const PlateHole& hole : features.holes) write_hole(tags, hole);
    tags.line(8, "</holes>");
    tags.line(8, "<slottings>");
    for (const PlateSlotting& slotting : features.slottings) write_slotting(tags, slotting);
    tags.line(8, "</slottings>");
    tags.line(8, "<corners/>");
    tags.line(6, "</plate>");
}

}  // namespace dravel
