#include "mirelda_to_sontrak/convert_plate.h"

#include <cstddef>
#include <vector>

#include "base/output_text.h"
#include "mirelda_to_sontrak/face_assignment.h"
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/panel_face.h"
#include "mirelda_to_sontrak/plate_header.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "util/tag_writer.h"

namespace dravel {
namespace {

std::size_t point_count(const std::vector<Contour>& contours) {
    std::size_t count = 0;
    for (const Contour& contour : contours) count += contour.size();
    return count;
}

// Roughly the size of the panel text, so that its text is not copied while
// it grows: four lines of about 55 characters per outline vertex and face, and
// one line per drill, slot and inner-line vertex.
std::size_t expected_panel_size(std::size_t outline_points, const FaceFeatures& front,
                                const FaceFeatures& back) {
    std::size_t size = 1024;
    for (const FaceFeatures* face : {&front, &back}) {
        const std::size_t path = outline_points + 3 * point_count(face->through_contours);
        size += 256 + 220 * path + 64 * point_count(face->inner_lines) +
                160 * (face->drills.size() + face->slots.size());
    }
    return size;
}

}  // namespace

PlateModel read_plate(xml::Node plate, double width, double depth, PanelNotes notes) {
    PlateModel model;
    model.header = read_plate_header(plate, width, depth);
    const double thickness = model.header.thickness;
    // Groove records lead each face, ahead of the holes and then the slottings.
    FaceFeatures& front = model.faces[0];
    FaceFeatures& back = model.faces[1];
    model.groove_counts = convert_grooves(plate, thickness, front, back);
    read_holes(plate, thickness, front, back);
    read_slottings(plate, thickness, front, back);
    note_geometry_check(front, back, notes);
    model.outline = read_plate_outline(plate, width, depth, model.header.banding, notes);
    model.horizontal = plate_is_horizontal(plate.value("plateflag"));
    return model;
}

void transform_plate(PlateModel& model, PanelNotes notes) {
    const PlateHeader& header = model.header;
    assign_faces(model.faces[0], model.faces[1], model.outline, model.horizontal, header.width,
                 header.depth, notes);
    note_grooves(model.groove_counts, notes);
    // Arcs are recognised on the outline as finally placed, so the cutting
    // outline moves them towards their centres.
    recognise_arcs(model.outline, notes);
    model.cutting = cutting_outline(model.outline, header.banding, header.width, header.depth);
}

void write_plate(std::string& out, const PlateModel& model) {
    const PlateHeader& header = model.header;
    const FaceFeatures& front = model.faces[0];
    const FaceFeatures& back = model.faces[1];
    reserve_room(out, expected_panel_size(model.outline.size(), front, back));
    TagWriter tags(out);
    write_panel_produc_start_tag(tags, header);
    append_panel_face(tags, Face::front, header.barcode0, front, model.outline, model.cutting);
    if (has_features(back)) {
        const std::string& back_barcode =
            header.barcode1.empty() ? header.barcode0 : header.barcode1;
        append_panel_face(tags, Face::back, back_barcode, back, model.outline, model.cutting);
    }
    tags.line(2, "</PanelProduc>");
}

bool append_plate(std::string& out, xml::Node plate, double width, double depth, PanelNotes notes) {
    if (width == 0 || depth == 0) return false;
    PlateModel model = read_plate(plate, width, depth, notes);
    transform_plate(model, notes);
    write_plate(out, model);
    return true;
}

std::optional<std::string> convert_plate(xml::Node plate, double width, double depth,
                                         PanelNotes notes) {
    std::string text;
    if (!append_plate(text, plate, width, depth, notes)) return std::nullopt;
    return text;
}

}  // namespace dravel
