#pragma once

#include <vector>

#include "dravel/conversion_report.h"
#include "mirelda_to_sontrak/records.h"
#include "util/xml_node.h"

namespace dravel {

// The positions of the vertices, in order.
Contour outline_points(const Outline& outline);

// What reading the outline found, for the notes of the transform.
struct OutlineFacts {
    bool from_size = false;      // no contour given: the rectangle of the size
    bool ran_clockwise = false;  // and was turned round
};

struct ReadOutline {
    Outline outline;
    OutlineFacts facts;
};

// Reads `points` of the plate (or builds the default rectangle), removes
// near-duplicates and turns a clockwise outline round.
ReadOutline read_plate_outline(xml::Node plate, double width, double depth, const Banding& banding);

// Notes an outline built from the size, or one that ran clockwise.
void note_outline(const OutlineFacts& facts, PanelNotes notes);

// Turns the direction of travel round; every edge keeps its texts.
void reverse_outline(Outline& outline);

// Counter-clockwise again after a mirror, without a message.
void reorient_outline(Outline& outline);

// Marks runs of polyline vertices that lie on a circle as arc vertices.
void recognise_arcs(Outline& outline, PanelNotes notes);

double arc_inset(const Banding& banding);

Contour cutting_outline(const Outline& outline, const Banding& banding, double width, double depth);

}  // namespace dravel
