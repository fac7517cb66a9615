/*
 * Builds drills, slots and outlines by hand and checks how machining is spread over the two faces
 * of a plate. assign_faces ties the other functions together: it looks for vertical machining on
 * each face, then mirrors the back, or moves it to the front when the front has none. A plate that
 * counts as horizontal is then mirrored left to right, an upright one top to bottom, and the
 * outline follows. Faces and outline are changed in place, and what was done is reported through
 * the sink.
 */
#include "mirelda_to_sontrak/face_assignment.h"
#include "noted_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel {
namespace {

// The direction is given as text because parsing it is part of what is tested: "0" is horizontal,
// "1" vertical, and "1 " does not count as vertical. dx, dy and dz form the direction vector.
DrillRecord drill(const char* direction, double x, double y, double dx, double dy, double dz) {
    DrillRecord record;
    record.direction = drill_direction_from_text(direction);
    record.name = "孔";
    record.x = x;
    record.y = y;
    record.dx = dx;
    record.dy = dy;
    record.dz = dz;
    return record;
}

// Fields not set here keep the defaults of SlotRecord.
SlotRecord slot(double x, double y, std::int32_t angle) {
    SlotRecord record;
    record.name = "开槽";
    record.x = x;
    record.y = y;
    record.angle = angle;
    return record;
}

// The default rectangle of a 600 × 400 plate, counter-clockwise.
Outline rectangle_outline() {
    Outline outline;
    // The lower corners hold -0.0, which compares equal to 0, so the expectations can use a plain
    // 0.
    for (const Point point : {Point{0, 400}, Point{0, -0.0}, Point{600, -0.0}, Point{600, 400}}) {
        outline.push_back({point, "1", "0", std::nullopt});
    }
    return outline;
}

TEST(FaceAssignment, PlateIsHorizontal) {
    // Containing 层板 is not enough: 层板背 is not horizontal. Nor is a single 水, although 水平隔板 is.
    const struct {
        const char* plateflag;
        bool horizontal;
    } cases[] = {
        {"层板", true},    {"活动层板", true}, {"水平隔板", true}, {"侧板", false},
        {"背板", false},   {"立板", false},    {"门层", false},  // a door, even if it says 层
        {"层板背", false}, {"顶板", false},    {"", false},        {"水", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plate_is_horizontal(c.plateflag), c.horizontal) << c.plateflag;
}

TEST(FaceAssignment, MachiningPresence) {
    // The features pile up on this one face, so the last check shows that a single inner line is
    // enough beside drills that do not count.
    FaceFeatures face;
    EXPECT_FALSE(has_vertical_machining(face));
    EXPECT_FALSE(has_features(face));
    face.drills.push_back(drill("0", 0, 0, 1, 0, 0));
    EXPECT_FALSE(has_vertical_machining(face));  // horizontal drills never count
    EXPECT_TRUE(has_features(face));
    face.drills.push_back(drill("1 ", 0, 0, 0, 0, 1));
    EXPECT_FALSE(has_vertical_machining(face));  // only exactly "1" is vertical
    face.inner_lines.push_back({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_TRUE(has_vertical_machining(face));
}

TEST(FaceAssignment, MirrorXFlipsPositionsHorizontalDirectionsAndSlotAngles) {
    FaceFeatures face;
    face.drills = {drill("0", 10, -20, 1, 0.5, 0), drill("1", 10.0004, -20, 1, 0.5, 1)};
    face.slots = {slot(50, -5, 0), slot(50, -5, 90), slot(50, -5, 180), slot(50, -5, 270)};
    face.inner_lines = {{{1, -1}, {2, -2}}};
    face.through_contours = {{{3, -3}}};
    mirror_x(face, 600.0004);

    EXPECT_EQ(face.drills[0].x, 590);
    EXPECT_EQ(face.drills[0].dx, -1);  // a horizontal drill turns round
    EXPECT_EQ(face.drills[0].dy, 0.5);
    EXPECT_EQ(face.drills[1].x, 590);  // rounded to thousandths
    EXPECT_EQ(face.drills[1].dx, 1);   // a vertical drill keeps its direction
    EXPECT_EQ(face.drills[1].y, -20);
    // An angle a becomes 180 − a, brought back into 0 to 359: 0 and 180 swap, 90 stays, and 270
    // gives −90, which is 270 again.
    const std::int32_t angles[] = {180, 90, 0, 270};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(face.slots[i].x, 550);
        EXPECT_EQ(face.slots[i].angle, angles[i]);
    }
    EXPECT_EQ(face.inner_lines[0][1].x, 598);
    EXPECT_EQ(face.inner_lines[0][1].y, -2);
    EXPECT_EQ(face.through_contours[0][0].x, 597);
}

TEST(FaceAssignment, MirrorYFlipsPositionsAndHorizontalDirectionsOnly) {
    // Stored feature positions have negative y, so D − y adds: 400 − (−20) = 420 for the drills
    // and 400 − (−5) = 405 for the slot.
    FaceFeatures face;
    face.drills = {drill("0", 10, -20, 0, -1, 0), drill("1", 10, -20, 0, -1, 1)};
    face.slots = {slot(50, -5, 0)};
    face.inner_lines = {{{1, -1}}};
    mirror_y(face, 400);

    EXPECT_EQ(face.drills[0].y, 420);  // D − y in output coordinates
    EXPECT_EQ(face.drills[0].dy, 1);
    EXPECT_EQ(face.drills[1].dy, -1);
    EXPECT_EQ(face.slots[0].y, 405);
    EXPECT_EQ(face.slots[0].angle, 0);
    EXPECT_EQ(face.inner_lines[0][0].y, 401);
    EXPECT_EQ(face.inner_lines[0][0].x, 1);
}

TEST(FaceAssignment, MirrorOutlineMovesArcCentresOfArcVerticesOnly) {
    Outline outline = rectangle_outline();
    // One vertex gets an arc, to show that its centre moves with the points while the radius
    // stays. The centre goes from (100, −50) to (500, −50), then to (500, 450).
    outline[1].arc = Circle{{100, -50}, 30};
    mirror_x(outline, 600);
    EXPECT_EQ(outline[0].point.x, 600);
    EXPECT_EQ(outline[2].point.x, 0);
    EXPECT_EQ(outline[1].arc->centre.x, 500);
    // Mirroring must not give an arc to a vertex that had none.
    EXPECT_FALSE(outline[2].arc);
    // Works on the outline already mirrored in x, so vertex 0 has gone from (0, 400) to (600, 400)
    // and now reaches (600, 0).
    mirror_y(outline, 400);
    EXPECT_EQ(outline[0].point.y, 0);
    EXPECT_EQ(outline[1].point.y, 400);
    EXPECT_EQ(outline[1].arc->centre.y, 450);
    EXPECT_EQ(outline[1].arc->radius, 30);
}

TEST(FaceAssignment, GeometryCheckReportsDrillsOnBothFaces) {
    Faces faces;
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    back.drills.push_back(drill("1", 0, 0, 0, 0, -1));
    Logged log;
    note_geometry_check(faces, log.sink());
    EXPECT_TRUE(log.notes.empty());
    // A slot counts as vertical machining, so the message about holes on both faces appears
    // although the front has no drill.
    front.slots.push_back(slot(1, 1, 0));
    note_geometry_check(faces, log.sink());
    // The plate name is put in when the lines are read, not when the note is made, and it is not
    // escaped for XML.
    EXPECT_EQ(log.lines("A\"<&"),
              std::vector<std::string>{"   几何检测: 'A\"<&' 双面垂直孔, Face5 不做 Y 镜像"});
    // A null sink is accepted; the check then has nobody to tell.
    note_geometry_check(faces, nullptr);
}

TEST(FaceAssignment, BackFaceSeenFromTheFrontIsMirroredLeftToRight) {
    // Vertical drills on both faces: both stay, the back one mirrored.
    Faces faces;
    // References into faces, so the expectations below read what assign_faces changed.
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    front.drills.push_back(drill("1", 50, -30, 0, 0, 1));
    back.drills.push_back(drill("1", 100, -40, 0, 0, -1));
    Outline outline = rectangle_outline();
    Logged log;
    // The front has vertical machining of its own, so nothing changes sides: the horizontal flag
    // does not matter, the outline stays, and the back drill keeps its dz of −1.
    assign_faces(faces, outline, true, 600, 400, log.sink());
    EXPECT_EQ(front.drills[0].x, 50);
    EXPECT_EQ(back.drills[0].x, 500);
    EXPECT_EQ(back.drills[0].dz, -1);
    EXPECT_EQ(outline[0].point.x, 0);
    EXPECT_EQ(log.lines("侧板"),
              std::vector<std::string>{"   几何检测: '侧板' 反面孔槽 X 镜像 (W−x)"});

    // Only horizontal drills on the back: no back machining, still mirrored.
    Faces empty_faces;
    FaceFeatures& empty_front = empty_faces.front;
    FaceFeatures& side_back = empty_faces.back;
    side_back.drills.push_back(drill("0", 600, -100, -1, 0, 0));
    Logged side_log;
    // A horizontal drill alone does not make the back a machined face, so it stays there.
    // Mirrored, x goes from 600 to 0 and dx turns from −1 to 1.
    assign_faces(empty_faces, outline, false, 600, 400, side_log.sink());
    EXPECT_TRUE(empty_front.drills.empty());
    EXPECT_EQ(side_back.drills[0].x, 0);
    EXPECT_EQ(side_back.drills[0].dx, 1);
    EXPECT_EQ(side_log.notes.size(), 1u);

    // Nothing on the back: no message at all.
    Faces plain_faces;
    Logged plain_log;
    assign_faces(plain_faces, outline, false, 600, 400, plain_log.sink());
    EXPECT_TRUE(plain_log.notes.empty());
}

TEST(FaceAssignment, ShelfMachinedOnlyFromBehindIsTurnedOverSideways) {
    Faces faces;
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    // A horizontal front drill does not stop the turnover, since it is not vertical machining. It
    // stays on the front but has to be mirrored with the rest.
    front.drills.push_back(drill("0", 0, -150, 1, 0, 0));
    back.drills.push_back(drill("1", 100, -50, 0, 0, -1));
    back.drills.push_back(drill("0", 600, -80, -1, 0, 0));
    back.slots.push_back(slot(300, -200, 0));
    back.inner_lines.push_back({{1, -1}, {2, -1}, {2, -2}});
    // Depths run parallel to inner_lines, so both lists must move to the front together.
    back.inner_line_depths.push_back(3);
    Outline outline = rectangle_outline();
    outline[0].edge_text = "L";
    Logged log;
    assign_faces(faces, outline, true, 600, 400, log.sink());

    // Horizontal front drill first, then every back drill, all mirrored.
    ASSERT_EQ(front.drills.size(), 3u);
    EXPECT_EQ(front.drills[0].x, 600);
    EXPECT_EQ(front.drills[0].dx, -1);
    EXPECT_EQ(front.drills[1].x, 500);
    EXPECT_EQ(front.drills[1].dz, 1);  // the vertical drill now points into the front
    EXPECT_EQ(front.drills[2].x, 0);
    EXPECT_EQ(front.drills[2].dx, 1);
    ASSERT_EQ(front.slots.size(), 1u);
    EXPECT_EQ(front.slots[0].x, 300);
    EXPECT_EQ(front.slots[0].angle, 180);
    EXPECT_EQ(front.inner_line_depths, std::vector<double>{3});
    EXPECT_EQ(front.inner_lines[0][0].x, 599);
    EXPECT_FALSE(has_features(back));

    // The mirrored outline runs clockwise and is turned round again; each
    // edge keeps its texts.
    const std::vector<std::pair<double, double>> points = {{0, 400}, {0, 0}, {600, 0}, {600, 400}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outline[i].point.x, points[i].first);
        EXPECT_EQ(outline[i].point.y, points[i].second);
    }
    // A text sits on the vertex where its edge starts. The edge of vertex 0 is mirrored to run
    // from (600, 400) to (600, 0); once the order is reversed it starts at (600, 0), which is
    // vertex 2.
    EXPECT_EQ(outline[2].edge_text, "L");
    EXPECT_EQ(
        log.lines("层板"),
        std::vector<std::string>{"   ⚠ 几何检测: '层板' 垂直孔全在 Back → Face0=Back（X镜像）"});
}

TEST(FaceAssignment, UprightPanelMachinedOnlyFromBehindIsTurnedOverEndwise) {
    // 门层 goes the same way as 侧板, because plate_is_horizontal rejects it.
    for (const char* flag : {"侧板", "门层"}) {
        Faces faces;
        FaceFeatures& front = faces.front;
        FaceFeatures& back = faces.back;
        back.drills.push_back(drill("1", 100, -50, 0, 0, -1));
        back.slots.push_back(slot(300, -200, 0));
        Outline outline = rectangle_outline();
        Logged log;
        assign_faces(faces, outline, plate_is_horizontal(flag), 600, 400, log.sink());

        ASSERT_EQ(front.drills.size(), 1u);
        EXPECT_EQ(front.drills[0].x, 100);
        // Turning endwise leaves x alone and takes D − y: 400 − (−50) = 450 for the drill and 400
        // − (−200) = 600 for the slot. The slot keeps its angle, unlike in the sideways turn.
        EXPECT_EQ(front.drills[0].y, 450);
        EXPECT_EQ(front.drills[0].dz, 1);
        EXPECT_EQ(front.slots[0].y, 600);
        EXPECT_EQ(front.slots[0].angle, 0);
        EXPECT_FALSE(has_features(back));
        // Mirrored to (0,0) (0,400) (600,400) (600,0), then turned round.
        EXPECT_EQ(outline[0].point.x, 600);
        EXPECT_EQ(outline[0].point.y, 0);
        EXPECT_EQ(outline[1].point.x, 600);
        EXPECT_EQ(outline[1].point.y, 400);
        EXPECT_EQ(log.lines(flag),
                  std::vector<std::string>{"   ⚠ 几何检测: '" + std::string(flag) +
                                           "' 垂直孔全在 Back → Face0=Back（轮廓+孔槽 Y镜像）"});
    }
}

}  // namespace
}  // namespace dravel
