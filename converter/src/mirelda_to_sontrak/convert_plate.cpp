/*
 * Turns one plate element into panel text in three stages: reading fills a PlateModel, the
 * transform consumes it and yields a PanelModel, and writing only formats that model. Decisions
 * about faces, mirroring and arcs fall in the middle stage, so a record made without text matches
 * the one behind written text. The entry points that take a plate and notes check the size first
 * and stop there when it does not convert.
 */
#include "mirelda_to_sontrak/convert_plate.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "base/output_text.h"
#include "mirelda_to_sontrak/face_assignment.h"
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/panel_face.h"
#include "util/tag_writer.h"

namespace dravel {
namespace {

std::size_t point_count(const std::vector<InnerLine>& lines) {
    std::size_t count = 0;
    for (const InnerLine& line : lines) count += line.points.size();
    return count;
}

// Roughly the size of the panel text, so that its text is not copied while
// it grows: four lines of about 55 characters per outline vertex, and one
// line per drill, slot and inner-line vertex.
std::size_t expected_panel_size(const PanelModel& panel) {
    // The outline counted here already includes the bridged cut-outs. A plain four-cornered face
    // without machining adds 256 + 4 * 220 = 1136, giving 2160 with the base.
    std::size_t size = 1024;
    for (const FaceLayout& face : panel.faces) {
        size += 256 + 220 * face.outline.size() + 64 * point_count(face.inner_lines) +
                160 * (face.drills.size() + face.slots.size());
    }
    return size;
}

}  // namespace

PlateModel read_plate(xml::Node plate, double width, double depth) {
    PlateModel model;
    model.header = read_plate_header(plate, width, depth);
    // The header comes first because its thickness decides which grooves go through and which face
    // they belong to, and its banding is needed for the outline.
    const double thickness = model.header.thickness;
    model.grooves = read_grooves(plate, thickness);
    read_holes(plate, thickness, model.faces);
    read_slottings(plate, thickness, model.faces);
    ReadOutline outline = read_plate_outline(plate, width, depth, model.header.banding);
    model.outline = std::move(outline.outline);
    model.outline_facts = outline.facts;
    model.horizontal = plate_is_horizontal(plate.value("plateflag"));
    return model;
}

PanelModel transform_plate(PlateModel model, PanelNotes notes) {
    const PlateHeader& header = model.header;
    Faces& faces = model.faces;
    // Grooves must be placed before the faces are judged: the slots, contours and round slots they
    // become count as vertical machining and can decide whether the panel is turned over.
    const GrooveCounts groove_counts = place_grooves(std::move(model.grooves), faces);
    note_geometry_check(faces, notes);
    note_outline(model.outline_facts, notes);
    assign_faces(faces, model.outline, model.horizontal, header.width, header.depth, notes);
    note_grooves(groove_counts, notes);
    // Arcs are recognised on the outline as finally placed, so the cutting
    // outline moves them towards their centres.
    recognise_arcs(model.outline, notes);
    const Contour cutting =
        cutting_outline(model.outline, header.banding, header.width, header.depth);

    PanelModel panel;
    // Horizontal drills alone are enough for a back face to be written.
    const bool with_back = has_features(faces.back);
    panel.faces.push_back(
        lay_out_face(Face::front, header.barcode0, std::move(faces.front), model.outline, cutting));
    if (with_back) {
        std::string back_barcode = header.barcode1.empty() ? header.barcode0 : header.barcode1;
        panel.faces.push_back(lay_out_face(Face::back, std::move(back_barcode),
                                           std::move(faces.back), model.outline, cutting));
    }
    // `header` refers to this member, so it is moved only after the last barcode and size have
    // been read from it.
    panel.header = std::move(model.header);
    return panel;
}

void write_plate(std::string& out, const PanelModel& panel) {
    reserve_room(out, expected_panel_size(panel));
    TagWriter tags(out);
    write_panel_produc_start_tag(tags, panel.header);
    for (const FaceLayout& face : panel.faces) append_panel_face(tags, face);
    tags.line(2, "</PanelProduc>");
}

PanelResult append_plate(std::string& out, xml::Node plate, double width, double depth,
                         PanelNotes notes, std::shared_ptr<const ProducedPanel>* produced) {
    const PanelResult sized = size_result(width, depth);
    // Returning here leaves `out`, the notes and `produced` untouched.
    if (sized.outcome != PanelOutcome::converted) return sized;
    PanelModel panel = transform_plate(read_plate(plate, width, depth), notes);
    write_plate(out, panel);
    // The panel is moved into the record only once its text is written, as write_plate still reads
    // it.
    if (produced != nullptr) {
        *produced = std::make_shared<const ProducedPanel>(ProducedPanel{std::move(panel)});
    }
    return sized;
}

PanelResult model_plate(xml::Node plate, double width, double depth, PanelNotes notes,
                        std::shared_ptr<const ProducedPanel>& produced) {
    const PanelResult sized = size_result(width, depth);
    if (sized.outcome == PanelOutcome::converted) {
        produced = std::make_shared<const ProducedPanel>(
            ProducedPanel{transform_plate(read_plate(plate, width, depth), notes)});
    }
    return sized;
}

PanelText convert_plate(xml::Node plate, double width, double depth, PanelNotes notes) {
    PanelText converted;
    // The text stays empty when the plate does not convert; the result then tells why.
    converted.result = append_plate(converted.text, plate, width, depth, notes);
    return converted;
}

}  // namespace dravel
