#pragma once

#include <string_view>

#include "dravel/conversion_report.h"
#include "dravel/conversion_types.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "mirelda_to_sontrak/records.h"

namespace dravel {

// A vertical drill, slot, inner line or through contour: machining that
// makes a face the one the machine works on. Horizontal drills never count.
bool has_vertical_machining(const FaceFeatures& face);

// Anything at all to write on the face.
bool has_features(const FaceFeatures& face);

// From the plate's `plateflag`: side, back, upright and door panels stand;
// shelves (层) and anything called horizontal (水平) lie.
bool plate_is_horizontal(std::string_view plateflag);

// Mirrors across the plate's vertical centre line (x := W - x) or its
// horizontal one (y := D - y); every result rounded to thousandths.
void mirror_x(FaceFeatures& face, double width);
void mirror_y(FaceFeatures& face, double depth);
void mirror_x(Outline& outline, double width);
void mirror_y(Outline& outline, double depth);

// Reports a panel drilled from both sides; it keeps both faces as they are.
void note_geometry_check(const Faces& faces, PanelNotes notes);

// Decides which face carries the machining after the geometry check: the
// back face is seen from the front, and a panel machined only from the back
// is turned over so that its machining lands on the front face.
void assign_faces(Faces& faces, Outline& outline, bool horizontal, double width, double depth,
                  PanelNotes notes);

}  // namespace dravel
