#include "mirelda_to_sontrak/convert_plate.h"

#include "mirelda_to_sontrak/face_assignment.h"
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/panel_face.h"
#include "mirelda_to_sontrak/plate_header.h"
#include "mirelda_to_sontrak/plate_outline.h"

namespace dravel {

std::optional<std::string> convert_plate(const xml::Document& document, const xml::Element& plate,
                                         double width, double depth, const LogSink& log) {
    if (width == 0 || depth == 0) return std::nullopt;

    const PlateHeader header = read_plate_header(document, plate, width, depth);

    // Groove records lead each face, ahead of the holes and then the slottings.
    FaceFeatures front;
    FaceFeatures back;
    const GrooveCounts groove_counts =
        convert_grooves(document, plate, header.thickness, front, back);
    read_holes(document, plate, header.thickness, front, back);
    read_slottings(document, plate, header.thickness, front, back);

    log_geometry_check(front, back, header.name, log);

    PlateOutline outline =
        read_plate_outline(document, plate, width, depth, header.banding, log);
    const bool horizontal =
        plate_is_horizontal(xml::attribute_text(document, plate, "plateflag"));
    assign_faces(front, back, outline, horizontal, width, depth, header.name, log);

    log_groove_summary(groove_counts, log);

    // Arcs are recognised on the outline as finally placed, so the cutting
    // outline moves them towards their centres.
    recognise_arcs(outline.points, outline.arcs, log);
    const Contour cutting = cutting_outline(outline.points, outline.arcs, header.banding, width,
                                            depth);

    std::string text = panel_produc_start_tag(header);
    text += '\n';
    text += write_panel_face(0, header.barcode0, front, outline.points, outline.vertices, cutting);
    if (has_features(back)) {
        const std::string& back_barcode =
            header.barcode1.empty() ? header.barcode0 : header.barcode1;
        text += '\n';
        text += write_panel_face(5, back_barcode, back, outline.points, outline.vertices, cutting);
    }
    text += '\n';
    text += panel_produc_end_line;
    return text;
}

}  // namespace dravel
