#pragma once

// A Sontrak panel as the machines read it: the one model of a PanelProduc
// that every reader shares, read-only. The core gives it three ways, which
// agree to the bit: read from a production document's text, from a panel of
// a conversion's report (the document's own panel in reverse, the panel the
// forward conversion wrote, from the very values it wrote), and never by
// anyone reading the core's private records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/point.h"
#include "base/result.h"
#include "dravel/conversion_report.h"

namespace dravel {

// One attribute exactly as the document gives it.
struct AttributeText {
    std::string name;
    std::string value;
};

struct PathVertex {
    Point point;
    std::string line_type;  // LineType as written, empty when absent
    std::string edge_text;  // FB as written, empty when absent
};

// A Vertex whose Value gives no finite position.
struct UnreadableVertex {
    std::size_t before = 0;  // how many readable vertices stand before it
    std::string value;       // the Value text
};

// A Vertex list: OutLine, CuttingOutLine, PLOutLine, CuttingPLOutLine or PLInnerLine.
struct VertexPath {
    std::vector<PathVertex> vertices;          // those whose Value gives a finite position
    std::vector<UnreadableVertex> unreadable;  // those whose Value does not, in order
    std::vector<AttributeText> attributes;  // of the path element itself (PLInnerLine: Name, Depth)
};

enum class FeatureKind { vertical_drill, horizontal_drill, slot };

// A VerticalDrill, HorizontalDrill or Slot.
struct Feature {
    FeatureKind kind = FeatureKind::vertical_drill;
    std::string name;
    std::vector<AttributeText> attributes;
    // Position and sizes, meaningful only when `problem` is empty.
    Point position;
    double size_x = 0;
    double size_y = 0;
    std::int32_t angle = 0;  // degrees, reduced to 0..359
    std::string problem;     // why the feature cannot be placed, e.g. "Pos_x 'a' 不是有限数"
};

struct FaceView {
    std::string index;  // Index as written
    std::string barcode;
    std::optional<VertexPath> outline;
    std::optional<VertexPath> cutting_outline;
    std::optional<VertexPath> pl_outline;
    std::optional<VertexPath> cutting_pl_outline;
    std::vector<VertexPath> inner_lines;
    std::vector<Feature> features;  // in document order
};

struct PanelView {
    std::size_t number = 0;  // position among the document's panels, from 1
    std::string name;
    std::string barcode0;
    std::string barcode1;
    // W, D, T and the rest as written; nothing when the attribute is absent.
    std::optional<std::string> width;
    std::optional<std::string> depth;
    std::optional<std::string> thickness;
    std::optional<std::string> cut_width;
    std::optional<std::string> cut_depth;
    std::optional<std::string> fb_face;
    std::string material;
    std::string remark;
    std::string cabinet_name;      // CstName
    std::string cabinet_code;      // CstCode, or CstIndex where CstCode is empty
    std::string sub_order_number;  // SubOrderNO
    std::vector<FaceView> faces;
};

// Every PanelProduc element of a Sontrak text (UTF-8), wherever it stands, in
// document order, with its PanelFace children; or the reader's error,
// beginning with xml_parse_failure.
Result<std::vector<PanelView>> read_sontrak_panels(std::string_view text);

// The Sontrak panel of one panel's report, as the machines get it, during
// the listener's call: in reverse the document's own panel, numbered by its
// place in the document; forward the converted panel, exactly as reading its
// text would give it, though its text is never read (nothing for a plate
// that was skipped). `direction` is the one the conversion took.
std::optional<PanelView> sontrak_panel(const PanelReport& report, Direction direction);

}  // namespace dravel
