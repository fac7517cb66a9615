#pragma once

#include <span>
#include <vector>

#include "mirelda_to_sontrak/records.h"
#include "report/conversion_report.h"
#include "util/xml_node.h"

namespace dravel {

// The positions of the vertices, in order.
Contour outline_points(const Outline& outline);

// Reads `points` of the plate (or builds the default rectangle), removes
// near-duplicates and turns a clockwise outline round, with its note.
Outline read_plate_outline(xml::Node plate, double width, double depth, const Banding& banding,
                           PanelNotes notes);

// Turns the direction of travel round; every edge keeps its texts.
void reverse_outline(Outline& outline);

// The outline followed by a path out to each hole, round it and back, the
// bridge vertices carrying no edge text.
Outline bridge_hole_vertices(const Outline& outer, std::span<const Contour> holes);

// Counter-clockwise again after a mirror, without a message.
void reorient_outline(Outline& outline);

// Marks runs of polyline vertices that lie on a circle as arc vertices.
void recognise_arcs(Outline& outline, PanelNotes notes);

double arc_inset(const Banding& banding);

Contour cutting_outline(const Outline& outline, const Banding& banding, double width, double depth);

}  // namespace dravel
