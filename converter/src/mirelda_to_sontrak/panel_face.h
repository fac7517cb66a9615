#pragma once

#include <string>

#include "mirelda_to_sontrak/face_layout.h"
#include "util/tag_writer.h"

namespace dravel {

// The text of one PanelFace element (no trailing line feed): the outline as
// drawn and as cut, plain and with edge texts, then the inner lines, drills
// and slots.
std::string write_panel_face(const FaceLayout& face);

// The same text, written through `tags`.
void append_panel_face(TagWriter& tags, const FaceLayout& face);

}  // namespace dravel
