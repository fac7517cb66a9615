/*
 * Decides which face carries the machining and mirrors coordinates to suit. When only the back has
 * vertical machining, the faces trade their cuts and the outline is mirrored along with them;
 * otherwise the outline and front stay put and just the back is mirrored. The choice rests on
 * vertical machining, while mirroring the back also covers a face with nothing but horizontal
 * drills. Callers place the grooves in the faces beforehand and recognise arcs afterwards, on the
 * outline as left here.
 */
#include "mirelda_to_sontrak/face_assignment.h"

#include <string>
#include <utility>
#include <vector>

#include "util/values.h"

namespace dravel {
namespace {

void mirror_points_x(Contour& contour, double width) {
    for (Point& point : contour) point.x = round3(width - point.x);
}

void mirror_points_y(Contour& contour, double depth) {
    for (Point& point : contour) point.y = round3(depth - point.y);
}

// A null `notes` means nobody is listening; the geometry is handled the same way.
void note(PanelNotes notes, PanelNote note) {
    if (notes) notes->push_back(note);
}

// The back face is machined from the other side; seen from the front its
// features lie mirrored left to right.
void mirror_back_face(FaceFeatures& back, double width, PanelNotes notes) {
    if (!has_features(back)) return;
    mirror_x(back, width);
    note(notes, BackMirroredNote{});
}

}  // namespace

bool has_vertical_machining(const FaceFeatures& face) {
    for (const DrillRecord& drill : face.drills) {
        if (drill.direction == DrillDirection::vertical) return true;
    }
    return !face.slots.empty() || !face.inner_lines.empty() || !face.through_contours.empty();
}

bool has_features(const FaceFeatures& face) {
    return !face.drills.empty() || !face.slots.empty() || !face.inner_lines.empty() ||
           !face.through_contours.empty();
}

bool plate_is_horizontal(std::string_view plateflag) {
    // Upright words are tested first and win: a flag holding both 背 and 层 stands. A flag with none
    // of the words, or an empty one, also counts as standing.
    for (const std::string_view upright : {"侧", "背", "立", "门"}) {
        if (plateflag.find(upright) != std::string_view::npos) return false;
    }
    return plateflag.find("层") != std::string_view::npos ||
           plateflag.find("水平") != std::string_view::npos;
}

void mirror_x(FaceFeatures& face, double width) {
    for (DrillRecord& drill : face.drills) {
        drill.x = round3(width - drill.x);
        // The direction of a horizontal drill has to flip with its position, or it would bore away
        // from the panel's material. A vertical drill runs along z and keeps its direction.
        if (drill.direction == DrillDirection::horizontal) drill.dx = round3(-drill.dx);
    }
    for (SlotRecord& slot : face.slots) {
        slot.x = round3(width - slot.x);
        // On a plate 600 wide, a slot at x 100 with angle 0 moves to x 500 with angle 180.
        if (slot.angle == 0) {
            slot.angle = 180;
        } else if (slot.angle == 180) {
            slot.angle = 0;
        }
    }
    for (Contour& line : face.inner_lines) mirror_points_x(line, width);
    for (Contour& contour : face.through_contours) mirror_points_x(contour, width);
}

void mirror_y(FaceFeatures& face, double depth) {
    for (DrillRecord& drill : face.drills) {
        drill.y = round3(depth - drill.y);
        if (drill.direction == DrillDirection::horizontal) drill.dy = round3(-drill.dy);
    }
    // Slots at 0 or 180 degrees have their length along x, so a mirror in y leaves the angle
    // alone.
    for (SlotRecord& slot : face.slots) slot.y = round3(depth - slot.y);
    for (Contour& line : face.inner_lines) mirror_points_y(line, depth);
    for (Contour& contour : face.through_contours) mirror_points_y(contour, depth);
}

void mirror_x(Outline& outline, double width) {
    for (OutlineVertex& vertex : outline) {
        vertex.point.x = round3(width - vertex.point.x);
        // The centre moves with the vertices; left behind, it would no longer be equally far from
        // the ends of its arc.
        if (vertex.arc) vertex.arc->centre.x = round3(width - vertex.arc->centre.x);
    }
}

void mirror_y(Outline& outline, double depth) {
    for (OutlineVertex& vertex : outline) {
        vertex.point.y = round3(depth - vertex.point.y);
        if (vertex.arc) vertex.arc->centre.y = round3(depth - vertex.arc->centre.y);
    }
}

void note_geometry_check(const Faces& faces, PanelNotes notes) {
    if (has_vertical_machining(faces.front) && has_vertical_machining(faces.back)) {
        note(notes, MachinedBothFacesNote{});
    }
}

void assign_faces(Faces& faces, Outline& outline, bool horizontal, double width, double depth,
                  PanelNotes notes) {
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    // The panel stays as it lies when the front has vertical machining, even if the back has some
    // too, or when neither face has any.
    if (!has_vertical_machining(back) || has_vertical_machining(front)) {
        mirror_back_face(back, width, notes);
        return;
    }

    // Turn the panel over: the back machining becomes the front. Vertical
    // front drills (none in practice) go the other way; horizontal drills
    // of both faces stay with the face that is written first.
    std::vector<DrillRecord> new_front_drills;
    std::vector<DrillRecord> new_back_drills;
    for (DrillRecord& drill : front.drills) {
        (drill.direction == DrillDirection::vertical ? new_back_drills : new_front_drills)
            .push_back(std::move(drill));
    }
    for (DrillRecord& drill : back.drills) {
        // A round slot cut from the back carries dz -1; once turned over it gets 1, like one cut
        // from the front.
        if (drill.direction == DrillDirection::vertical) drill.dz = -drill.dz;
        new_front_drills.push_back(std::move(drill));
    }
    front.drills = std::move(new_front_drills);
    back.drills = std::move(new_back_drills);
    // The front had no slots, lines or contours on reaching this point, so the swap hands it those
    // of the back. The depths must travel with the inner lines, since the two are matched by
    // index.
    std::swap(front.slots, back.slots);
    std::swap(front.inner_lines, back.inner_lines);
    std::swap(front.inner_line_depths, back.inner_line_depths);
    std::swap(front.through_contours, back.through_contours);

    if (horizontal) {
        // A shelf is turned over about its depth axis.
        mirror_x(outline, width);
        // Outline and faces are mirrored across the same width, which keeps each feature in its
        // place relative to the edges.
        mirror_x(front, width);
        mirror_x(back, width);
        reorient_outline(outline);
        note(notes, TurnedOverShelfNote{});
        return;
    }

    // An upright panel is turned over about its width axis.
    mirror_y(outline, depth);
    mirror_y(front, depth);
    mirror_y(back, depth);
    // A mirror reverses the sense in which the vertices run round the panel, hence the
    // reorientation after it. With depth 400, a vertex at y 50 now lies at 350.
    reorient_outline(outline);
    note(notes, TurnedOverUprightNote{});
    mirror_back_face(back, width, notes);
}

}  // namespace dravel
