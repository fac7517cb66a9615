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
// into one <svg class="panel-drawing"> with every face side by side (its
// members are in src/page_data.h). Everything that needs the geometry
// (layout, text sizes, marker shapes, what lies outside the outline) is
// decided here; the script only builds the elements, and only for the cards
// it shows.
void write_drawing_data(JsonWriter& json, const findings::PanelView& panel, TitleShapes& shapes);

// The shapes as a JSON array of arrays of strings.
void write_title_shapes(JsonWriter& json, const TitleShapes& shapes);

}  // namespace dravel::view
