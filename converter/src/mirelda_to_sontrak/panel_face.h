#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/records.h"

namespace dravel {

// The text of one PanelFace element (no trailing line feed).
std::string write_panel_face(std::int32_t face_index, std::string_view barcode,
                             const FaceFeatures& features, const Contour& outline,
                             const std::vector<OutlineVertex>& outline_vertices,
                             const Contour& cutting_outline);

// The same text, appended to `out`.
void append_panel_face(std::string& out, std::int32_t face_index, std::string_view barcode,
                       const FaceFeatures& features, const Contour& outline,
                       const std::vector<OutlineVertex>& outline_vertices,
                       const Contour& cutting_outline);

}  // namespace dravel
