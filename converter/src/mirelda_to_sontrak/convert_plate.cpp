#include "mirelda_to_sontrak/convert_plate.h"

#include <cstddef>
#include <vector>

#include "mirelda_to_sontrak/face_assignment.h"
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/panel_face.h"
#include "mirelda_to_sontrak/plate_header.h"
#include "mirelda_to_sontrak/plate_outline.h"
#include "util/output_text.h"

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

bool append_plate(std::string& out, xml::Node plate, double width, double depth, const LogSink& log) {
    if (width == 0 || depth == 0) return false;

    const PlateHeader header = read_plate_header(plate, width, depth);

    // Groove records lead each face, ahead of the holes and then the slottings.
    FaceFeatures front;
    FaceFeatures back;
    const GrooveCounts groove_counts =
        convert_grooves(plate, header.thickness, front, back);
    read_holes(plate, header.thickness, front, back);
    read_slottings(plate, header.thickness, front, back);

    log_geometry_check(front, back, header.name, log);

    PlateOutline outline =
        read_plate_outline(plate, width, depth, header.banding, log);
    const bool horizontal =
        plate_is_horizontal(plate.value("plateflag"));
    assign_faces(front, back, outline, horizontal, width, depth, header.name, log);

    log_groove_summary(groove_counts, log);

    // Arcs are recognised on the outline as finally placed, so the cutting
    // outline moves them towards their centres.
    recognise_arcs(outline.points, outline.arcs, log);
    const Contour cutting = cutting_outline(outline.points, outline.arcs, header.banding, width,
                                            depth);

    reserve_room(out, expected_panel_size(outline.points.size(), front, back));
    out += panel_produc_start_tag(header);
    out += '\n';
    append_panel_face(out, 0, header.barcode0, front, outline.points, outline.vertices, cutting);
    if (has_features(back)) {
        const std::string& back_barcode =
            header.barcode1.empty() ? header.barcode0 : header.barcode1;
        out += '\n';
        append_panel_face(out, 5, back_barcode, back, outline.points, outline.vertices, cutting);
    }
    out += '\n';
    out += panel_produc_end_line;
    return true;
}

std::optional<std::string> convert_plate(xml::Node plate,
                                         double width, double depth, const LogSink& log) {
    std::string text;
    if (!append_plate(text, plate, width, depth, log)) return std::nullopt;
    return text;
}

}  // namespace dravel
