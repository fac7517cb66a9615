/*
 * Pins down how holes and slottings of a plate become drill and slot records, and on which face
 * each one lands. The early tests feed tables to the pure rules for angle, name and face, with
 * values set just on either side of each threshold. The last two parse a whole plate and run the
 * readers, which apply those rules and append to the lists of both faces, so the expected indexes
 * follow from document order within a face.
 */
#include "mirelda_to_sontrak/holes_and_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "test_data.h"

namespace dravel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(HolesAndSlots, DirectionAngle) {
    struct Case {
        double dx, dy, dz;
        int expected;
    };
    // The rows fit a chain of tests: z below -0.9 with x and y both under 0.1 in size gives 180,
    // then x below -0.9 gives 180, then y below -0.9 gives 90 and y above 0.9 gives 270. What is
    // left gets 0, so {0.1, 0, -1} ends there although it points almost straight down.
    const Case cases[] = {
        {0, 0, 1, 0},
        {0, 0, -1, 180},
        {1, 0, 0, 0},
        {-1, 0, 0, 180},
        {0, 1, 0, 270},
        {0, -1, 0, 90},
        {0.6, 0.6, 0.5, 0},
        {0, 0, 0, 0},
        // The axis tests are strict at 0.1 and 0.9.
        {0.0999, 0, -1, 180},
        {0.1, 0, -1, 0},
        {0, 0.1, -1, 0},
        {0, 0, -0.9, 0},
        {0, 0, -0.9001, 180},
        {-0.9, 0, 0, 0},
        {-0.9001, 0, 0, 180},
        {0, -0.9, 0, 0},
        {0, -0.9001, 0, 90},
        {-1, -1, 0, 180},  // x is tested before y
        {0.05, 0.05, -0.95, 180},
        // Not-a-number fails every test; infinities are just long vectors.
        {nan, 0, -1, 0},
        {0, nan, -1, 0},
        {0, 0, nan, 0},
        {nan, -1, 0, 90},
        {-inf, 0, 0, 180},
        {0, -inf, 0, 90},
        {0, 0, -inf, 180},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(direction_angle(c.dx, c.dy, c.dz), c.expected)
            << "(" << c.dx << ", " << c.dy << ", " << c.dz << ")";
    }
}

TEST(HolesAndSlots, DrillName) {
    // The tag selects the prefix: with one it is "开孔" plus tag and number, without one "孔" plus
    // the number. An empty number simply adds nothing.
    EXPECT_EQ(drill_name("A", "7"), "开孔A7");
    EXPECT_EQ(drill_name("", "7"), "孔7");
    EXPECT_EQ(drill_name("", ""), "孔");
    EXPECT_EQ(drill_name("A", ""), "开孔A");
    EXPECT_EQ(drill_name(" ", "7"), "开孔 7");  // a blank tag is still a tag
}

TEST(HolesAndSlots, HoleFace) {
    struct Case {
        const char* why;
        const char* direction;
        const char* position_side;
        double z, dz;
        bool back;
    };
    const double thickness = 18;
    // For direction "1" a dz beyond 0.5 either way settles the face; between those limits, or with
    // a NaN dz, z is compared with half the thickness less a millionth. So 8.9999995 is still on
    // the back and 8.9999985 is not. For the other direction texts z and dz are ignored and a side
    // of exactly "1" means the back.
    const Case cases[] = {
        {"default direction points up", "1", "", 0, 1, false},
        {"pointing up wins over a deep z", "1", "", 18, 1, false},
        {"pointing down is the back", "1", "", 0, -1, true},
        {"sideways: half the thickness is the back", "1", "", 9, 0, true},
        {"sideways: just below half is the front", "1", "", 8.99, 0, false},
        {"sideways: within the hair below half", "1", "", 8.9999995, 0, true},
        {"sideways: beyond the hair below half", "1", "", 8.9999985, 0, false},
        {"dz exactly -0.5 falls through to z", "1", "", 0, -0.5, false},
        {"dz exactly 0.5 falls through to z", "1", "", 9, 0.5, true},
        {"dz just below -0.5", "1", "", 0, -0.5000001, true},
        {"dz just above 0.5", "1", "", 9, 0.5000001, false},
        {"position side ignored for vertical holes", "1", "1", 0, 1, false},
        {"horizontal hole on side 1", "0", "1", 0, 1, true},
        {"horizontal hole on side 0", "0", "0", 18, -1, false},
        {"horizontal hole without side", "0", "", 18, -1, false},
        {"side is compared exactly", "0", " 1", 0, 0, false},
        {"other direction texts go by side", "", "1", 0, 1, true},
        {"a padded vertical text is not vertical", "1 ", "", 18, -1, false},
        {"NaN dz and z", "1", "", nan, nan, false},
        {"NaN dz, z at half", "1", "", 9, nan, true},
        {"infinite z", "1", "", inf, 0, true},
    };
    for (const Case& c : cases) {
        // The direction goes through the text conversion, not straight in as an enum value, so
        // padded and empty texts are covered too.
        EXPECT_EQ(hole_is_on_back(drill_direction_from_text(c.direction),
                                  PositionSide(c.position_side), c.z, c.dz, thickness),
                  c.back)
            << c.why;
    }
    // Half of a NaN thickness is NaN, the comparison with z fails, and the hole stays on the
    // front.
    EXPECT_FALSE(hole_is_on_back(DrillDirection::vertical, PositionSide(""), 9, 0, nan))
        << "NaN thickness";
}

TEST(HolesAndSlots, SlotFace) {
    struct Case {
        const char* why;
        const char* position_side;
        double start_z, dz;
        bool back;
    };
    const double thickness = 18;
    // As with vertical holes, a dz beyond 0.5 either way decides first. After that, slots reach
    // the back by either of two ways: z at half the thickness, or side "1" with z more than a
    // millionth above 0. That is why 8.99 is on the front without a side but on the back with side
    // "1".
    const Case cases[] = {
        {"default direction is the front", "1", 9, 1, false},
        {"pointing down is the back", "", 0, -1, true},
        {"sideways at half the thickness", "", 9, 0, true},
        {"sideways below half without side", "", 8.99, 0, false},
        {"sideways below half on side 1", "1", 8.99, 0, true},
        {"side 1 at z 0 stays on the front", "1", 0, 0, false},
        {"side 1 at exactly the hair", "1", 0.000001, 0, false},
        {"side 1 just above the hair", "1", 0.0000011, 0, true},
        {"side 1 at z 1", "1", 1, 0, true},
        {"side compared exactly", "01", 1, 0, false},
        {"dz exactly 0.5 falls through", "1", 1, 0.5, true},
        {"dz exactly -0.5 falls through", "", 0, -0.5, false},
        {"dz just above 0.5", "1", 9, 0.5000001, false},
        {"NaN everywhere", "1", nan, nan, false},
        {"NaN dz, side 1", "1", 1, nan, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slot_is_on_back(PositionSide(c.position_side), c.start_z, c.dz, thickness),
                  c.back)
            << c.why;
    }
}

TEST(HolesAndSlots, ReadsHolesInOrderAfterEarlierRecords) {
    // The holes are laid out to alternate between faces: the first, third and fifth land on the
    // front, the second and fourth on the back. The `other` element and the second `holes` list
    // must leave no record.
    const test::ParsedXml fixture(R"xml(<patchs><patch><plates><plate height="18">
      <holes>
        <hole point="(10,20,0)" direction="1" diameter="5" depth="12" HardwareNum="7"/>
        <hole point="(1.0005,0,9)" direction="1" drilldirection="(0,0,0)" holetag="A" HardwareNum="7"/>
        <hole point="10,20,8.99" direction="1" drilldirection="(0,0,0)" depth=" 12"/>
        <hole point="(5,5,30)" direction="0" positionside="1" drilldirection="(1,0,0)" diameter="8" depth="30"/>
        <hole point="(10,20)" direction="0"/>
        <other point="(1,1,1)" direction="1"/>
      </holes>
      <holes><hole point="(99,99,0)" direction="1"/></holes>
    </plate></plates></patch></patchs>)xml");
    Faces faces;
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    DrillRecord groove_drill;
    groove_drill.name = "from a groove";
    // Seeded before reading, so the test shows that the reader appends after existing records
    // instead of replacing them.
    front.drills.push_back(groove_drill);
    read_holes(fixture.first("plate"), 18, faces);

    ASSERT_EQ(front.drills.size(), 4u);
    EXPECT_EQ(front.drills[0].name, "from a groove");

    const DrillRecord& plain = front.drills[1];
    EXPECT_EQ(plain.direction, DrillDirection::vertical);
    EXPECT_EQ(plain.name, "孔7");
    EXPECT_EQ(plain.x, 10);
    EXPECT_EQ(plain.y, -20);
    EXPECT_EQ(plain.z, 0);
    EXPECT_EQ(plain.diameter, 5);
    EXPECT_EQ(plain.depth, 12);
    EXPECT_EQ(plain.dx, 0);
    EXPECT_EQ(plain.dy, 0);
    // This hole has no drilldirection, so the default of (0, 0, 1) applies, which also puts it on
    // the front.
    EXPECT_EQ(plain.dz, 1);

    EXPECT_EQ(front.drills[2].name, "孔");
    EXPECT_EQ(front.drills[2].z, 8.99);
    EXPECT_EQ(front.drills[2].depth, 0) << "number attributes are not trimmed";

    const DrillRecord& two_parts = front.drills[3];
    EXPECT_EQ(two_parts.direction, DrillDirection::horizontal);
    // A point with two parts is not read in part: x is 0 here, not the 10 that was written.
    EXPECT_EQ(two_parts.x, 0);
    EXPECT_EQ(two_parts.z, 0);

    ASSERT_EQ(back.drills.size(), 2u);
    const DrillRecord& tagged = back.drills[0];
    EXPECT_EQ(tagged.name, "开孔A7");
    // Coordinates are rounded to three decimals, so 1.0005 becomes 1.001.
    EXPECT_EQ(tagged.x, 1.001);
    EXPECT_EQ(tagged.y, 0);
    EXPECT_TRUE(std::signbit(tagged.y)) << "a y of 0 turns into negative zero";
    EXPECT_EQ(tagged.z, 9);
    EXPECT_EQ(tagged.dz, 0);

    const DrillRecord& edge = back.drills[1];
    EXPECT_EQ(edge.direction, DrillDirection::horizontal);
    EXPECT_EQ(edge.x, 5);
    EXPECT_EQ(edge.y, -5);
    EXPECT_EQ(edge.z, 30);
    EXPECT_EQ(edge.diameter, 8);
    EXPECT_EQ(edge.depth, 30);
    EXPECT_EQ(edge.dx, 1);
}

TEST(HolesAndSlots, ReadsSlottingsInOrder) {
    // The first, third and fifth slotting land on the front. The second goes to the back because
    // it points down, the fourth because side "1" starts at z 1. The fifth also has side "1", but
    // its default direction points up and that wins. The second `slottings` list is ignored.
    const test::ParsedXml fixture(R"xml(<patchs><patch><plates><plate height="18">
      <slottings>
        <slotting slottingstartx="0" slottingstarty="10" slottingendx="100" slottingendy="10"
                  slottingwidth="6" slottingdepth="8" drilldirection="(1,0,0)"/>
        <slotting slottingstartx="0" slottingstarty="10" slottingendx="100" slottingendy="10"
                  drilldirection="(0,0,-1)"/>
        <slotting slottingstartx="5" slottingstarty="0" slottingendx="5" slottingendy="50"
                  drilldirection="(0,-1,0)"/>
        <slotting slottingstartx="0.0015" drilldirection="(1,0,0)" positionside="1"
                  slottingstartz="1" slottingendz="0"/>
        <slotting positionside="1" slottingstartz="9" slottingendx="-30"/>
      </slottings>
      <slottings><slotting/></slottings>
    </plate></plates></patch></patchs>)xml");
    Faces faces;
    FaceFeatures& front = faces.front;
    FaceFeatures& back = faces.back;
    read_slottings(fixture.first("plate"), 18, faces);

    ASSERT_EQ(front.slots.size(), 3u);
    const SlotRecord& along_x = front.slots[0];
    EXPECT_EQ(along_x.name, "开槽");
    EXPECT_EQ(along_x.x, 50);
    EXPECT_EQ(along_x.y, -10);
    EXPECT_EQ(along_x.length, 100);
    EXPECT_EQ(along_x.width, 6);
    EXPECT_EQ(along_x.depth, 8);
    EXPECT_EQ(along_x.angle, 0);

    const SlotRecord& along_y = front.slots[1];
    EXPECT_EQ(along_y.x, 5);
    EXPECT_EQ(along_y.y, -25);
    EXPECT_EQ(along_y.length, 0) << "the length is the x extent only";
    EXPECT_EQ(along_y.angle, 90);

    const SlotRecord& default_direction = front.slots[2];
    // The slot runs from x 0 to -30: the length is the absolute extent, 30, while the centre keeps
    // its sign at -15.
    EXPECT_EQ(default_direction.length, 30);
    EXPECT_EQ(default_direction.x, -15);
    EXPECT_EQ(default_direction.angle, 0);

    ASSERT_EQ(back.slots.size(), 2u);
    EXPECT_EQ(back.slots[0].angle, 180);
    EXPECT_EQ(back.slots[0].x, 50);
    // The missing end x counts as 0, so the centre is 0.0015 / 2 = 0.00075, rounded to 0.001. The
    // length below stays unrounded at 0.0015.
    EXPECT_EQ(back.slots[1].x, 0.001);
    EXPECT_TRUE(std::signbit(back.slots[1].y));
    EXPECT_EQ(back.slots[1].length, 0.0015);
}

}  // namespace
}  // namespace dravel
