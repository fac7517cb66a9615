#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirelda_to_sontrak/records.h"
#include "util/faces.h"
#include "util/tag_writer.h"

namespace dravel {

// The text of one PanelFace element (no trailing line feed): the outline as
// drawn and as cut (`cutting_outline` has one point per outline vertex),
// joined with the face's through contours, then its inner lines, drills and
// slots.
std::string write_panel_face(Face face, std::string_view barcode, const FaceFeatures& features,
                             const Outline& outline, const Contour& cutting_outline);

// The same text, written through `tags`.
void append_panel_face(TagWriter& tags, Face face, std::string_view barcode,
                       const FaceFeatures& features, const Outline& outline,
                       const Contour& cutting_outline);

}  // namespace dravel
