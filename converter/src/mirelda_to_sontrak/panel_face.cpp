/*
 * Serialises one laid-out face as a PanelFace element: outlines first, then inner lines, drills
 * and slots. Tag lines go through the TagWriter, while vertex lines are appended straight to the
 * string behind it, so the order of calls is the order of the document. Nothing is sorted or
 * computed here except the drill angles; the layout must arrive complete.
 */
#include "mirelda_to_sontrak/panel_face.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "mirelda_to_sontrak/holes_and_slots.h"
#include "util/tag_writer.h"
#include "util/values.h"

namespace dravel {
namespace {

using namespace std::string_view_literals;

// Writes no terminating null and checks no space; the caller's buffer must be large enough.
// Returning the new end lets calls be nested.
char* put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// Vertices make up most of the document: each line is assembled on the
// stack and appended in one piece, unless its texts are unusually long.
constexpr std::size_t position_length = 2 * max_number_text_length + 1;
constexpr std::size_t longest_vertex_text = 32;
// The 64 covers the fixed text of the longest line, 48 characters: 27 up to the line type, 9
// before the position, 2 for its \" 0\", 6 before the edge text and 4 to close. Lengthening any of
// those literals uses up this reserve.
constexpr std::size_t vertex_line_length =
    64 + position_length + 2 * max_escaped_length(longest_vertex_text);

// "x y 0": every vertex is written at z 0.
char* put_position(char* out, const Point& point) {
    out = write_number_text(out, point.x);
    *out++ = ' ';
    out = write_number_text(out, point.y);
    return put(out, " 0");
}

void append_plain_vertex(std::string& out, const Point& point) {
    char text[vertex_line_length];
    char* end = put(text, "\n        <Vertex Value=\"");
    end = put_position(end, point);
    end = put(end, "\" />");
    out.append(text, end);
}

void append_typed_vertex(std::string& out, std::string_view line_type, const Point& point) {
    char text[vertex_line_length];
    char* end = text;
    // A type of up to 32 bytes fits the buffer even when escaped. A longer one goes directly to
    // `out`, and the buffer then holds only the rest of the line, which must be appended after it.
    if (line_type.size() <= longest_vertex_text) {
        end = write_escaped(put(end, "\n        <Vertex LineType=\""), line_type);
    } else {
        out += "\n        <Vertex LineType=\""sv;
        append_escaped(out, line_type);
    }
    end = put(end, "\" Value=\"");
    end = put_position(end, point);
    end = put(end, "\" />");
    out.append(text, end);
}

void append_full_vertex(std::string& out, const OutlineVertex& vertex) {
    // One text over the limit is enough to leave the buffer route, since the buffer has room for
    // two texts of 32 bytes and no more. Both routes must produce identical lines, so a change to
    // the format belongs in both.
    if (vertex.line_type.size() > longest_vertex_text ||
        vertex.edge_text.size() > longest_vertex_text) {
        out += "\n        <Vertex LineType=\""sv;
        append_escaped(out, vertex.line_type);
        out += "\" Value=\""sv;
        // Two more than the position length, for the trailing " 0" that `put_position` adds.
        char text[position_length + 2];
        out.append(text, put_position(text, vertex.point));
        out += "\" FB=\""sv;
        append_escaped(out, vertex.edge_text);
        out += "\" />"sv;
        return;
    }
    char text[vertex_line_length];
    char* end = write_escaped(put(text, "\n        <Vertex LineType=\""), vertex.line_type);
    end = put(end, "\" Value=\"");
    end = put_position(end, vertex.point);
    end = write_escaped(put(end, "\" FB=\""), vertex.edge_text);
    end = put(end, "\" />");
    out.append(text, end);
}

void write_inner_line(TagWriter& tags, const InnerLine& line) {
    // Tests whether a depth is present, not its value: a depth of 0 still gets the Name and Depth
    // attributes.
    if (line.depth) {
        tags.open(6, "PLInnerLine").plain("Name", "开槽").number("Depth", *line.depth).raw(">");
    } else {
        tags.line(6, "<PLInnerLine>");
    }
    for (const Point& point : line.points) append_typed_vertex(tags.out(), line.line_type, point);
    tags.line(6, "</PLInnerLine>");
}

// Name, position and angle, which every drill line starts with.
TagWriter& start_drill(TagWriter& tags, std::string_view element, const DrillRecord& drill) {
    // The tag is left open and the writer returned, so the caller adds its sizes and has to end it
    // with " />".
    return tags.open(6, element)
        .attr("Name", drill.name)
        .number("Pos_x", drill.x)
        .number("Pos_y", drill.y)
        .integer("Angle", direction_angle(drill.dx, drill.dy, drill.dz));
}

void write_vertical_drill(TagWriter& tags, const DrillRecord& drill) {
    start_drill(tags, "VerticalDrill", drill)
        .number("Size_x", drill.diameter)
        .number("Size_y", drill.diameter)
        .number("Depth", drill.depth)
        .raw(" />");
}

// An edge drill goes `depth` into the edge at height z.
void write_horizontal_drill(TagWriter& tags, const DrillRecord& drill) {
    // The sizes describe the drill seen lying in the panel, so the Depth attribute carries the
    // height. Diameter 8, depth 30 at z 9 gives Size_x 30, Size_y 8, Size_z 8 and Depth 9.
    start_drill(tags, "HorizontalDrill", drill)
        .number("Size_x", drill.depth)
        .number("Size_y", drill.diameter)
        .number("Size_z", drill.diameter)
        .number("Depth", drill.z)
        .raw(" />");
}

// Unlike a drill, a slot already carries its angle in degrees, worked out when it was read.
void write_slot(TagWriter& tags, const SlotRecord& slot) {
    tags.open(6, "Slot")
        .attr("Name", slot.name)
        .number("Pos_x", slot.x)
        .number("Pos_y", slot.y)
        .integer("Angle", slot.angle)
        .number("Size_x", slot.length)
        .number("Size_y", slot.width)
        .number("Depth", slot.depth)
        .raw(" />");
}

// The four outlines: as drawn and as cut, plain and with edge texts.
void write_outlines(TagWriter& tags, const FaceLayout& face) {
    // Without an outline none of the four blocks is written, even if the other lists hold points.
    if (face.outline.empty()) return;
    std::string& out = tags.out();
    tags.line(6, "<OutLine>");
    for (const Point& point : face.outline) append_plain_vertex(out, point);
    tags.line(6, "</OutLine>");
    tags.line(6, "<CuttingOutLine>");
    for (const Point& point : face.cutting) append_plain_vertex(out, point);
    tags.line(6, "</CuttingOutLine>");
    // A face with an outline but no typed vertices ends up with the two plain blocks only.
    if (face.vertices.empty()) return;
    tags.line(6, "<PLOutLine>");
    for (const OutlineVertex& vertex : face.vertices) append_full_vertex(out, vertex);
    tags.line(6, "</PLOutLine>");
    tags.line(6, "<CuttingPLOutLine>");
    // Line types are taken from the drawn vertices and positions from the cut ones, so
    // `cutting_vertices` must match `vertices` index by index and be at least as long. Edge texts
    // are left out here.
    for (std::size_t i = 0; i < face.vertices.size(); ++i) {
        append_typed_vertex(out, face.vertices[i].line_type, face.cutting_vertices[i]);
    }
    tags.line(6, "</CuttingPLOutLine>");
}

// Inner lines, then vertical drills, horizontal drills and slots.
void write_machining(TagWriter& tags, const FaceLayout& face) {
    for (const InnerLine& line : face.inner_lines) write_inner_line(tags, line);
    // Two passes over the same list put vertical drills ahead of horizontal ones while keeping the
    // stored order within each kind. A drill with neither direction gets no line.
    for (const DrillRecord& drill : face.drills) {
        if (drill.direction == DrillDirection::vertical) write_vertical_drill(tags, drill);
    }
    for (const DrillRecord& drill : face.drills) {
        if (drill.direction == DrillDirection::horizontal) write_horizontal_drill(tags, drill);
    }
    for (const SlotRecord& slot : face.slots) write_slot(tags, slot);
}

}  // namespace

// The element is opened and closed even when the face has no outline and no machining, so such a
// face still appears with its index and barcode.
void append_panel_face(TagWriter& tags, const FaceLayout& face) {
    tags.open(4, "PanelFace")
        .integer("Index", face_index(face.face))
        .attr("Barcode", face.barcode)
        .raw(">");
    write_outlines(tags, face);
    write_machining(tags, face);
    tags.line(4, "</PanelFace>");
}

// Gives the same text as `append_panel_face`, but in a string of its own instead of at the end of
// a document being built.
std::string write_panel_face(const FaceLayout& face) {
    std::string text;
    TagWriter tags(text);
    append_panel_face(tags, face);
    return text;
}

}  // namespace dravel
