/*
 * Names faces and features for the texts of findings and counts features by kind; a face with
 * Index 5 is called Face5, one with an empty Index gets a label of its own.
 */
#include "findings/sontrak_panels.h"

namespace dravel::findings {

std::string face_label(const FaceView& face) {
    return face.index.empty() ? std::string("PanelFace（无 Index）") : "Face" + face.index;
}

std::size_t count_features(const FaceView& face, FeatureKind kind) {
    std::size_t count = 0;
    for (const Feature& feature : face.features) count += feature.kind == kind ? 1 : 0;
    return count;
}

const char* element_name(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::vertical_drill: return "VerticalDrill";
        case FeatureKind::horizontal_drill: return "HorizontalDrill";
        case FeatureKind::slot: return "Slot";
    }
    // Reached when no case matches; callers get an empty string, not null.
    return "";
}

}  // namespace dravel::findings
