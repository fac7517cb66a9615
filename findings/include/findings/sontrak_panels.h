#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/point.h"
#include "base/result.h"

namespace dravel::findings {

// One attribute exactly as the document gives it, for the hover texts.
struct AttributeText {
    std::string name;
    std::string value;
};

struct PathVertex {
    Point point;
    std::string line_type;  // LineType as written, empty when absent
    std::string edge_text;  // FB as written, empty when absent
};

// A Vertex list: OutLine, CuttingOutLine, PLOutLine, CuttingPLOutLine or PLInnerLine.
struct VertexPath {
    std::vector<PathVertex> vertices;       // those whose Value gives a finite position
    std::vector<std::string> unreadable;    // the Value texts that do not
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

// Why a feature's number attribute, written as `text`, cannot place it; the
// reading of a panel's text and of the record it was written from say the same.
std::string not_finite_problem(std::string_view name, std::string_view text);
std::string negative_problem(std::string_view name, std::string_view text);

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
    std::vector<FaceView> faces;
};

// Every PanelProduc element of a Sontrak text (UTF-8), wherever it stands, in
// document order, with its PanelFace children; or the reader's error,
// beginning "XML 解析失败: ".
Result<std::vector<PanelView>> read_panels(std::string_view text);

// "Face0", "Face5": how the faces are called on the page.
std::string face_label(const FaceView& face);

std::size_t count_features(const FaceView& face, FeatureKind kind);

const char* element_name(FeatureKind kind);

}  // namespace dravel::findings
