#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json_writer.h"
#include "findings/sontrak_panels.h"

namespace dravel::view {

// The hover text of a feature is its element's name and its attributes, one
// per line. Features of a job mostly share their list of attribute names, so
// the page holds each list once and a feature carries only its values.
struct TitleShapes {
    std::vector<std::vector<std::string>> shapes;  // element name, then the attribute names
    // The names a line each (names hold no line break), to the shape's position.
    std::unordered_map<std::string, std::size_t> index;
    // The shape each kind of feature had last, which the next one mostly has too.
    std::array<std::size_t, 3> last{};
};

// A panel's drawing as compact JSON for the page's script, which turns it
// into one <svg class="panel-drawing"> with every face side by side, in
// document order, to scale in the document's own units with y pointing up.
// Everything that needs the geometry (layout, text sizes, marker shapes,
// what lies outside the outline) is decided here; the script only builds the
// elements, and only for the cards it shows:
//   {"v": viewBox [x, y, width, height], "s": font size, "o": origin mark scale,
//    "f": [face, ...]}
//   face: {"x": shift along x, "l": label, "b": barcode,
//          "k": [VerticalDrill, HorizontalDrill, Slot, PLInnerLine counts],
//          "c": [x, y, caption],
//          "o": [OutLine path, vertices], "u": [CuttingOutLine path, vertices],
//          "p": [[line type 0 | 1 | 2 (other), path, edges], ...], the path
//               as [[first vertex, edges], ...] of the OutLine's vertices
//               when the PLOutLine has the same,
//          "t": [x, y, edge text, x, y, edge text, ...],
//          "i": [[outside, path, hover text(, x, y, depth text)], ...],
//          "v": [[kind 0 | 1 | 2, outside, shape, [values], geometry...], ...]}
//   kind 0 VerticalDrill: cx, cy, r; 1 HorizontalDrill: the body's 4 points
//   and the arrow's 3; 2 Slot: its 4 corners. Coordinates are SVG's (y down).
// Paths and coordinates are plain decimals (svg_number), texts are JSON
// strings that cannot end the page's <script> element.
void write_drawing_data(JsonWriter& json, const findings::PanelView& panel, TitleShapes& shapes);

// The shapes as a JSON array of arrays of strings.
void write_title_shapes(JsonWriter& json, const TitleShapes& shapes);

// The origin mark drawn at (0, 0) of every face is defined once, in this
// hidden <svg>, which the page must hold once.
std::string origin_mark_svg();

}  // namespace dravel::view
