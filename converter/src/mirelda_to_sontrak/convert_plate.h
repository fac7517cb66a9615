#pragma once

// One plate's whole journey: read into a plain model, transform the model
// (grooves, faces, mirroring, arcs, cutting outline, the faces laid out),
// write what the transform made.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravel/conversion_report.h"
#include "mirelda_to_sontrak/face_layout.h"
#include "mirelda_to_sontrak/plate_header.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "mirelda_to_sontrak/records.h"
#include "report/panel_result.h"
#include "util/xml_node.h"

namespace dravel {

// A plate as read, before any decision.
struct PlateModel {
    PlateHeader header;
    Outline outline;
    OutlineFacts outline_facts;
    std::vector<GrooveRecord> grooves;
    Faces faces;              // the holes, then the slottings, of each face
    bool horizontal = false;  // a shelf, turned over sideways rather than endwise
};

// A PanelProduc as it is written.
struct PanelModel {
    PlateHeader header;
    std::vector<FaceLayout> faces;  // the front, then the back when it carries features
};

// The record lent with a converted panel's report.
struct ProducedPanel {
    PanelModel panel;
};

// Reads the header, the grooves, holes and slottings, and the outline.
PlateModel read_plate(xml::Node plate, double width, double depth);

// Turns the grooves into machining, assigns the machining to faces (turning
// the panel over when only its back is machined), recognises arcs, works out
// the cutting outline and lays out the faces; notes what it decided.
PanelModel transform_plate(PlateModel model, PanelNotes notes);

// The PanelProduc element: start tag, faces, end line.
void write_plate(std::string& out, const PanelModel& panel);

// Appends the PanelProduc text of one plate (no trailing line feed) to `out`,
// which is left alone for a plate with a side of size 0; `produced`, when
// given, receives the record the text was written from.
PanelResult append_plate(std::string& out, xml::Node plate, double width, double depth,
                         PanelNotes notes,
                         std::shared_ptr<const ProducedPanel>* produced = nullptr);

// What becomes of one plate and, when it converts, the record its text would
// be written from, with no text written: for a listener that wants the
// report without the document.
PanelResult model_plate(xml::Node plate, double width, double depth, PanelNotes notes,
                        std::shared_ptr<const ProducedPanel>& produced);

// The same text on its own, or why there is none.
PanelText convert_plate(xml::Node plate, double width, double depth, PanelNotes notes);

}  // namespace dravel
