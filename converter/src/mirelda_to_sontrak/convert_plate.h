#pragma once

// One plate's whole journey: read into a plain model, transform the model
// (faces, mirroring, arcs, cutting outline), write the model.

#include <array>
#include <optional>
#include <string>

#include "dravel/conversion_report.h"
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/plate_header.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "mirelda_to_sontrak/records.h"
#include "util/xml_node.h"

namespace dravel {

struct PlateModel {
    PlateHeader header;
    Outline outline;
    std::array<FaceFeatures, 2> faces;  // front, back
    GrooveCounts groove_counts;
    bool horizontal = false;  // a shelf, turned over sideways rather than endwise
    Contour cutting;          // the outline as cut, once the transform has placed it
};

// Reads the header, the grooves, holes and slottings of both faces, and the
// outline, noting the geometry check and a reversed outline.
PlateModel read_plate(xml::Node plate, double width, double depth, PanelNotes notes);

// Assigns the machining to faces (turning the panel over when only its back
// is machined), reports the grooves, recognises arcs and works out the
// cutting outline.
void transform_plate(PlateModel& model, PanelNotes notes);

// The PanelProduc element: start tag, front face, back face when it carries
// features, end line.
void write_plate(std::string& out, const PlateModel& model);

// The PanelProduc text of one plate (no trailing line feed), or nothing.
std::optional<std::string> convert_plate(xml::Node plate, double width, double depth,
                                         PanelNotes notes);
// The same text appended to `out`, which is left alone when there is none;
// gives whether there is one.
bool append_plate(std::string& out, xml::Node plate, double width, double depth, PanelNotes notes);

}  // namespace dravel
