#pragma once

#include <vector>

#include "dravel/conversion_report.h"
#include "mirelda_to_sontrak/records.h"
#include "util/xml_node.h"

namespace dravel {

// The positions of the vertices, in order.
Contour outline_points(const Outline& outline);

// Reads `points` of the plate (or builds the default rectangle), removes
// near-duplicates and turns a clockwise outline round, with its note.
Outline read_plate_outline(xml::Node plate, double width, double depth, const Banding& banding,
                           PanelNotes notes);

// Counter-clockwise again after a mirror, without a message.
void reorient_outline(Outline& outline);

// Marks runs of polyline vertices that lie on a circle as arc vertices.
void recognise_arcs(Outline& outline, PanelNotes notes);

double arc_inset(const Banding& banding);

Contour cutting_outline(const Outline& outline, const Banding& banding, double width, double depth);

}  // namespace dravel
