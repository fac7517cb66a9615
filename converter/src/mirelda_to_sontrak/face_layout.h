#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/records.h"
#include "util/faces.h"

namespace dravel {

// An inner line as written: closed, running against the outline.
struct InnerLine {
    Contour points;
    std::string_view line_type;   // "1" for a short straight run, "0" for a sampled curve
    std::optional<double> depth;  // rounded; only a depth worth naming
};

// One PanelFace as it is written: the outline as drawn and as cut, each with
// the face's through cut-outs joined to it, where each outline vertex lies on
// the cutting outline, and the face's machining.
struct FaceLayout {
    Face face = Face::front;
    std::string barcode;
    Contour outline;
    Contour cutting;
    Outline vertices;
    Contour cutting_vertices;  // one per vertex
    std::vector<InnerLine> inner_lines;
    std::vector<DrillRecord> drills;
    std::vector<SlotRecord> slots;
};

// Lays the face out on the plate's final outline; `cutting` has one point
// per outline vertex.
FaceLayout lay_out_face(Face face, std::string barcode, FaceFeatures features,
                        const Outline& outline, const Contour& cutting);

// The outline followed by a path out to each hole, round it and back, the
// bridge vertices carrying no edge text.
Outline bridge_hole_vertices(const Outline& outer, std::span<const Contour> holes);

}  // namespace dravel
