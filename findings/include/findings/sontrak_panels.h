#pragma once

// The Sontrak panel as the findings and the preview name it: the core's one
// model of a panel (dravel/sontrak_panel.h), with the few words of it the
// pages and the findings share.

#include <cstddef>
#include <string>

#include "dravel/sontrak_panel.h"

namespace dravel::findings {

using dravel::AttributeText;
using dravel::FaceView;
using dravel::Feature;
using dravel::FeatureKind;
using dravel::PanelView;
using dravel::PathVertex;
using dravel::VertexPath;

// "Face0", "Face5": how the faces are called on the page.
std::string face_label(const FaceView& face);

std::size_t count_features(const FaceView& face, FeatureKind kind);

const char* element_name(FeatureKind kind);

}  // namespace dravel::findings
