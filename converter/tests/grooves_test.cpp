/*
 * Checks how the grooves of a plate become drills, slots, contours and inner lines on its two
 * faces, and which of them are dropped as repeats. The first tests call the rule functions
 * directly; the others build markup as strings and run it through convert(), which parses, reads
 * and places in that order, then look at the counts and the records of each face. Every plate here
 * is 18 thick, so a start height of 9 already lies on the back, and input y comes out negated.
 */
#include "mirelda_to_sontrak/grooves.h"
#include "mirelda_to_sontrak/holes_and_slots.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "noted_lines.h"
#include "util/values.h"
#include "util/xml_reader.h"

namespace dravel {
namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// to_chars gives the shortest text that reads back as the same double, so the markup carries the
// exact test value. It writes no terminating zero, hence the string is built up to the returned
// end pointer.
std::string num(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string triple(double x, double y, double z) {
    std::string text = "(";
    text += num(x);
    text += ',';
    text += num(y);
    text += ',';
    text += num(z);
    text += ')';
    return text;
}

// A full circle as two counter-clockwise half circles, as the design
// software writes round cut-outs.
std::string circle_points(double cx, double cy, double r, double z = 0) {
    // Starts with the quote that closes the endpoint attribute, so both halves can append it right
    // after their end point. Around (100, 50) with r = 50 they run from (150, 50) to (50, 50) and
    // back.
    const std::string common =
        "\" radius=\"" + num(r) + "\" arcdirection=\"2\" center=\"" + triple(cx, cy, z) + "\"/>";
    return "<point startpoint=\"" + triple(cx + r, cy, z) + "\" endpoint=\"" +
           triple(cx - r, cy, z) + common + "<point startpoint=\"" + triple(cx - r, cy, z) +
           "\" endpoint=\"" + triple(cx + r, cy, z) + common;
}

struct XY {
    double x;
    double y;
};

// Straight segments round the corners, closed back to the first one.
std::string polygon_points(const std::vector<XY>& corners, double z = 0) {
    std::string text;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const XY& from = corners[i];
        const XY& to = corners[(i + 1) % corners.size()];
        text += "<point startpoint=\"" + triple(from.x, from.y, z) + "\" endpoint=\"" +
                triple(to.x, to.y, z) + "\"/>";
    }
    return text;
}

std::string rectangle_points(double x0, double y0, double x1, double y1, double z = 0) {
    return polygon_points({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z);
}

std::string groove(const std::string& attributes, const std::string& points) {
    return "<groove " + attributes + ">" + points + "</groove>";
}

struct Converted {
    FaceFeatures front;
    FaceFeatures back;
    GrooveCounts counts;
};

// `held` is what the faces hold before the grooves are placed.
Converted convert(const std::string& grooves, double thickness = 18, Faces held = {}) {
    const std::string text =
        "<plate height=\"" + num(thickness) + "\"><grooves>" + grooves + "</grooves></plate>";
    auto parsed = xml::parse_document(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    Converted out;
    // ASSERT macros cannot be used in a function that returns a value, so a parse failure is only
    // recorded above and the empty result is returned before value() is used.
    if (!parsed.ok()) return out;
    const xml::Document& document = parsed.value();
    Faces faces = std::move(held);
    out.counts = place_grooves(read_grooves(xml::Node(document, 0), thickness), faces);
    out.front = std::move(faces.front);
    out.back = std::move(faces.back);
    return out;
}

void expect_counts(const GrooveCounts& counts, std::uint64_t round_slots, std::uint64_t slots,
                   std::uint64_t through_contours, std::uint64_t inner_lines) {
    EXPECT_EQ(counts.round_slots, round_slots);
    EXPECT_EQ(counts.slots, slots);
    EXPECT_EQ(counts.through_contours, through_contours);
    EXPECT_EQ(counts.inner_lines, inner_lines);
}

TEST(GrooveRules, IsHoleThroughAndBack) {
    // With IsHole::open the depth alone decides, and a cut may stop 0.01 short of the plate: 17.99
    // of 18 is through, 17.98 is not. A NaN depth counts as blind.
    EXPECT_TRUE(is_through(IsHole::open, 17.99, 18));
    EXPECT_FALSE(is_through(IsHole::open, 17.98, 18));
    EXPECT_TRUE(is_through(IsHole::one, 18, 18));
    EXPECT_FALSE(is_through(IsHole::zero, 18, 18));  // "0" forbids a through cut
    EXPECT_FALSE(is_through(IsHole::invalid, 18, 18));
    EXPECT_FALSE(is_through(IsHole::open, std::nan(""), 18));

    // Two ways lead to the back: z0 at half the thickness or beyond, less a tolerance, or side "1"
    // with z0 above that tolerance. 8.999999 is a millionth below 9 and still counts; 8.99999 is
    // ten millionths below and does not.
    const struct {
        double z0;
        const char* side;
        bool back;
    } cases[] = {
        {9, "0", true},         // half the thickness is already the back
        {8.999999, "0", true},  // within the tolerance
        {8.99999, "0", false},
        {0.000002, "1", true},   // side 1 and lifted off the front
        {0.000001, "1", false},  // the lift must exceed the tolerance
        {5, "1 ", false},        // side must be exactly "1"
        {std::nan(""), "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lies_on_back(c.z0, PositionSide(c.side), 18), c.back)
            << c.z0 << " side '" << c.side << "'";
    }
}

TEST(GrooveRules, KeysMatchWithinOneWithoutOverflow) {
    using Kind = GrooveKey::Kind;
    // Keys match when their kinds are equal and no component differs by more than 1: 4 against 3
    // passes, 4 against 6 fails. The rows at the limits guard against comparing by plain signed
    // subtraction, which would overflow there.
    const struct {
        GrooveKey a;
        GrooveKey b;
        bool match;
    } cases[] = {
        {{Kind::box, {1, 2, 3, 4}}, {Kind::box, {2, 1, 4, 3}}, true},
        {{Kind::box, {1, 2, 3, 4}}, {Kind::box, {1, 2, 3, 6}}, false},
        {{Kind::circle, {1, 2, 3, 0}}, {Kind::box, {1, 2, 3, 0}}, false},  // kinds never match
        {{Kind::box, {kMax64, 0, 0, 0}}, {Kind::box, {kMax64 - 1, 0, 0, 0}}, true},
        {{Kind::box, {kMin64, 0, 0, 0}}, {Kind::box, {kMin64 + 1, 0, 0, 0}}, true},
        {{Kind::box, {kMax64, 0, 0, 0}}, {Kind::box, {kMin64, 0, 0, 0}}, false},
        {{Kind::box, {-1, 0, 0, 0}}, {Kind::box, {kMax64, 0, 0, 0}}, false},
    };
    for (const auto& c : cases) {
        // Checked both ways round, since a difference can fit in one order and overflow in the
        // other: -1 - kMax64 is exactly kMin64, while kMax64 + 1 has no 64-bit value.
        EXPECT_EQ(keys_match(c.a, c.b), c.match);
        EXPECT_EQ(keys_match(c.b, c.a), c.match);
    }
}

TEST(GrooveSummary, PartsInFixedOrderJoinedByFullWidthComma) {
    // A zero count drops its whole part together with the comma, so {0, 2, 0, 1} names just slots
    // and inner lines. An empty text stands for no logged line at all.
    const struct {
        GrooveCounts counts;
        std::string text;
    } cases[] = {
        {{0, 0, 0, 0}, ""},
        {{1, 0, 0, 0}, "1 个圆槽 VerticalDrill"},
        {{0, 2, 0, 1}, "2 个 Slot，1 个 PLInnerLine"},
        {{0, 0, 3, 0}, "3 个异形透槽内轮廓"},
        {{4, 3, 2, 10}, "4 个圆槽 VerticalDrill，3 个 Slot，2 个异形透槽内轮廓，10 个 PLInnerLine"},
    };
    for (const auto& c : cases) {
        // No grooves, no note; otherwise one line.
        Logged logged;
        note_grooves(c.counts, logged.sink());
        EXPECT_EQ(logged.lines(), c.text.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{"   ✓ groove → " + c.text});
    }

    note_grooves({1, 0, 0, 0}, nullptr);  // nobody listening, no trouble
}

// The radius 50 circle around (100, 50) becomes a vertical drill of diameter 100 at (100, -50). dz
// records the working side: 1 for side "0", and -1 for the second groove, which starts at z 18
// with side "1".
TEST(Grooves, CircleBecomesRoundSlotOnItsFace) {
    const Converted front =
        convert(groove("depth=\"5\" positionside=\"0\"", circle_points(100, 50, 50)));
    expect_counts(front.counts, 1, 0, 0, 0);
    ASSERT_EQ(front.front.drills.size(), 1u);
    const DrillRecord& drill = front.front.drills[0];
    EXPECT_EQ(drill.direction, DrillDirection::vertical);
    EXPECT_EQ(drill.name, "开槽");
    EXPECT_EQ(drill.x, 100);
    EXPECT_EQ(drill.y, -50);
    EXPECT_EQ(drill.z, 0);
    EXPECT_EQ(drill.diameter, 100);
    EXPECT_EQ(drill.depth, 5);
    EXPECT_EQ(drill.dz, 1);
    EXPECT_TRUE(front.back.drills.empty());

    // Through from the back side: lies on the back and points down.
    const Converted back =
        convert(groove("depth=\"18\" positionside=\"1\"", circle_points(100, 50, 50, 18)));
    expect_counts(back.counts, 1, 0, 0, 0);
    ASSERT_EQ(back.back.drills.size(), 1u);
    EXPECT_EQ(back.back.drills[0].dz, -1);
    EXPECT_TRUE(back.front.drills.empty());
}

std::vector<std::string> names(const std::vector<DrillRecord>& drills) {
    std::vector<std::string> result;
    for (const DrillRecord& drill : drills) result.push_back(drill.name);
    return result;
}

std::vector<std::string> names(const std::vector<SlotRecord>& slots) {
    std::vector<std::string> result;
    for (const SlotRecord& slot : slots) result.push_back(slot.name);
    return result;
}

// The machine works a face in the order written, so what the grooves became
// must stay ahead of the holes and slottings, whichever was read first.
TEST(Grooves, WhatTheyBecomeLeadsEachFace) {
    // Both faces are given the same two records, so one pair of expected lists serves front and
    // back. Their names differ from the one grooves get, which makes a wrong order visible.
    Faces held;
    for (const Face face : {Face::front, Face::back}) {
        DrillRecord hole;
        hole.name = "hole";
        held[face].drills.push_back(hole);
        SlotRecord slotting;
        slotting.name = "slotting";
        held[face].slots.push_back(slotting);
    }
    // The four grooves give each face one drill and one slot. At depth 5 they are blind, which
    // keeps the repeat check out of this test.
    const Converted out = convert(
        groove("depth=\"5\" positionside=\"0\"", circle_points(100, 50, 50)) +
            groove("depth=\"5\" positionside=\"0\"", rectangle_points(10, 10, 60, 40)) +
            groove("depth=\"5\" positionside=\"1\"", circle_points(300, 50, 40, 18)) +
            groove("depth=\"5\" positionside=\"1\"", rectangle_points(800, 50, 900, 150, 18)),
        18, held);
    expect_counts(out.counts, 2, 2, 0, 0);
    const std::vector<std::string> drills = {"开槽", "hole"};
    const std::vector<std::string> slots = {"开槽", "slotting"};
    EXPECT_EQ(names(out.front.drills), drills);
    EXPECT_EQ(names(out.front.slots), slots);
    EXPECT_EQ(names(out.back.drills), drills);
    EXPECT_EQ(names(out.back.slots), slots);
}

// A radius of 5 gives a slot of 10 by 10, the bounding box of the circle, where the circles of
// radius 40 and 50 in the other tests give drills.
TEST(Grooves, SmallCircleCountsAsRectangleAndBecomesSlot) {
    const Converted out =
        convert(groove("depth=\"5\" positionside=\"0\"", circle_points(100, 50, 5)));
    expect_counts(out.counts, 0, 1, 0, 0);
    ASSERT_EQ(out.front.slots.size(), 1u);
    const SlotRecord& slot = out.front.slots[0];
    EXPECT_EQ(slot.name, "开槽");
    EXPECT_EQ(slot.x, 100);
    EXPECT_EQ(slot.y, -50);
    EXPECT_EQ(slot.length, 10);
    EXPECT_EQ(slot.width, 10);
    EXPECT_EQ(slot.depth, 5);
    EXPECT_EQ(slot.angle, 0);
}

// Both circles start at z 0, so even the one with side "1" lies on the front face and they compete
// for the same drill list. dz tells them apart and has to be 1 in either document order.
TEST(Grooves, ThroughCircleFromBothSidesIsCutOnceFromTheFront) {
    const std::string from_front =
        groove("depth=\"18\" positionside=\"0\"", circle_points(100, 50, 50));
    const std::string from_back =
        groove("depth=\"18\" positionside=\"1\"", circle_points(100, 50, 50));
    for (const std::string& grooves : {from_front + from_back, from_back + from_front}) {
        const Converted out = convert(grooves);
        expect_counts(out.counts, 1, 0, 0, 0);
        ASSERT_EQ(out.front.drills.size(), 1u);
        EXPECT_EQ(out.front.drills[0].dz, 1);  // the one from the front
    }
    // The same through circle twice on one side: the second is a repeat.
    expect_counts(convert(from_front + from_front).counts, 1, 0, 0, 0);
    // Only side "0" counts as cut from the front; without a side the circle
    // is merely a repeat of the earlier back one.
    const std::string no_side = groove("depth=\"18\"", circle_points(100, 50, 50));
    // A side "0" circle in second place would have turned dz into 1, as the loop above shows; the
    // sideless one leaves the back cut as it was.
    const Converted sideless = convert(from_back + no_side);
    expect_counts(sideless.counts, 1, 0, 0, 0);
    ASSERT_EQ(sideless.front.drills.size(), 1u);
    EXPECT_EQ(sideless.front.drills[0].dz, -1);
}

TEST(Grooves, IsHoleDecidesWhetherAGrooveCountsAndCanBeThrough) {
    const std::string invalid = groove("ishole=\"2\" depth=\"5\"", circle_points(100, 50, 50));
    expect_counts(convert(invalid).counts, 0, 0, 0, 0);
    // The text is compared untrimmed, so a padded " 1" is as invalid as "2" and the groove is
    // dropped altogether.
    const std::string padded = groove("ishole=\" 1\" depth=\"5\"", circle_points(100, 50, 50));
    expect_counts(convert(padded).counts, 0, 0, 0, 0);

    // Not through, so never taken for a repeat.
    const std::string blind = groove("ishole=\"0\" depth=\"18\"", circle_points(100, 50, 50));
    expect_counts(convert(blind + blind).counts, 2, 0, 0, 0);
    // An empty ishole leaves the decision to the depth: 18 of 18 is through, so the second copy is
    // a repeat. The same pair with "0" counts twice.
    const std::string empty = groove("ishole=\"\" depth=\"18\"", circle_points(100, 50, 50));
    expect_counts(convert(empty + empty).counts, 1, 0, 0, 0);
}

TEST(Grooves, MalformedGroovesAreSkipped) {
    const std::string no_points = "<groove depth=\"5\"/>";
    // Two corners still produce two point elements, out and back, which is too few for a groove.
    const std::string two_points = groove("depth=\"5\"", polygon_points({{0, 0}, {10, 0}}));
    expect_counts(convert(no_points + two_points).counts, 0, 0, 0, 0);
}

TEST(Grooves, RectangleBecomesSlotCoveringItsBox) {
    // The slot holds the centre of the box, (10 + 60) / 2 = 35 and -(10 + 30) / 2 = -20, with the
    // x extent as length and the y extent as width.
    const Converted out = convert(groove("depth=\"8\"", rectangle_points(10, 10, 60, 30)));
    expect_counts(out.counts, 0, 1, 0, 0);
    ASSERT_EQ(out.front.slots.size(), 1u);
    const SlotRecord& slot = out.front.slots[0];
    EXPECT_EQ(slot.x, 35);
    EXPECT_EQ(slot.y, -20);
    EXPECT_EQ(slot.length, 50);
    EXPECT_EQ(slot.width, 20);
    EXPECT_EQ(slot.depth, 8);
    EXPECT_EQ(slot.angle, 0);
}

TEST(Grooves, OtherShapesBecomeInnerLinesOrThroughContours) {
    // A triangle is no circle and does not fill its bounding box, so it becomes neither kind of
    // slot; the depth then picks between an inner line and a through contour.
    const std::string triangle = polygon_points({{400, 100}, {500, 100}, {450, 200}});
    const Converted blind = convert(groove("depth=\"4\"", triangle));
    expect_counts(blind.counts, 0, 0, 0, 1);
    ASSERT_EQ(blind.front.inner_lines.size(), 1u);
    EXPECT_EQ(blind.front.inner_line_depths, std::vector<double>{4});
    // Three points for three segments: the closing return to the first corner is not stored.
    // Depths sit in a list parallel to the lines, and a through contour adds none.
    ASSERT_EQ(blind.front.inner_lines[0].size(), 3u);
    EXPECT_EQ(blind.front.inner_lines[0][2].x, 450);
    EXPECT_EQ(blind.front.inner_lines[0][2].y, -200);

    const Converted through = convert(groove("depth=\"18\"", triangle));
    expect_counts(through.counts, 0, 0, 1, 0);
    ASSERT_EQ(through.front.through_contours.size(), 1u);
    EXPECT_TRUE(through.front.inner_line_depths.empty());

    const Converted back =
        convert(groove("depth=\"4\"", polygon_points({{400, 100}, {500, 100}, {450, 200}}, 12)));
    expect_counts(back.counts, 0, 0, 0, 1);
    EXPECT_EQ(back.back.inner_lines.size(), 1u);
    EXPECT_EQ(back.back.inner_line_depths, std::vector<double>{4});
}

TEST(Grooves, RepeatedThroughCutsAreDropped) {
    const std::string front =
        groove("depth=\"18\" positionside=\"0\"", rectangle_points(800, 50, 900, 150));
    // Started at z 18, this cut lies on the other face, yet its outline equals the front one.
    // Repeats are thus recognised across faces, and the front cut is the one kept.
    const std::string back =
        groove("depth=\"18\" positionside=\"1\"", rectangle_points(800, 50, 900, 150, 18));
    // A back cut the front already makes, wherever it stands.
    for (const std::string& grooves : {front + back, back + front, back + front + front}) {
        const Converted out = convert(grooves);
        expect_counts(out.counts, 0, 1, 0, 0);
        EXPECT_EQ(out.front.slots.size(), 1u);
        EXPECT_TRUE(out.back.slots.empty());
    }
    // The front cut wins even when the back one sorts first: side "0" lifted
    // to the back face precedes side "1" lying on the front face.
    const std::string lifted_back =
        groove("depth=\"18\" positionside=\"0\"", rectangle_points(800, 50, 900, 150, 18));
    const std::string flat_front =
        groove("depth=\"18\" positionside=\"1\"", rectangle_points(800, 50, 900, 150));
    const Converted sorted_back_first = convert(lifted_back + flat_front);
    expect_counts(sorted_back_first.counts, 0, 1, 0, 0);
    EXPECT_EQ(sorted_back_first.front.slots.size(), 1u);
    EXPECT_TRUE(sorted_back_first.back.slots.empty());
    // A thousandth apart is still the same cut; two thousandths are not.
    const std::string nudged = groove("depth=\"18\"", rectangle_points(800.001, 50, 900.001, 150));
    // In thousandths, x starts at 800000 for front, 800001 for nudged and 800002 for moved. A
    // difference of 1 still matches, 2 no longer does.
    const std::string moved = groove("depth=\"18\"", rectangle_points(800.002, 50, 900.002, 150));
    expect_counts(convert(front + nudged).counts, 0, 1, 0, 0);
    expect_counts(convert(front + moved).counts, 0, 2, 0, 0);
    // Blind repeats are all kept.
    const std::string blind = groove("depth=\"8\"", rectangle_points(800, 50, 900, 150));
    expect_counts(convert(blind + blind).counts, 0, 2, 0, 0);
}

TEST(Grooves, MatchingIsNotTransitiveAlongAChainOfNeighbours) {
    // Each cut is a thousandth from the one before: a kept cut hides only
    // its immediate neighbour, so every second one survives. Negative
    // output coordinates cross cell boundaries too.
    std::string grooves;
    // Cut 0 is kept and hides cut 1. Cut 2 is two thousandths from cut 0, and the dropped cut 1
    // hides nothing, so cut 2 is kept. Repeated over 200 cuts this leaves 100.
    for (int i = 0; i < 200; ++i) {
        const double shift = i * 0.001;
        grooves += groove("depth=\"18\"",
                          rectangle_points(10 + shift, 10 + shift, 20 + shift, 20 + shift));
    }
    const Converted out = convert(grooves);
    expect_counts(out.counts, 0, 100, 0, 0);
}

TEST(Grooves, SortedBySideThenStartHeightBeforeRepeatsAreDropped) {
    // Side texts compare bytewise; a start height that is not a number goes
    // after every number and keeps document order.
    const auto triangle = [](double base, const char* z, const char* side) {
        const std::string zt = z;
        std::string points;
        const double corners[3][2] = {{base, 0}, {base + 10, 0}, {base + 5, 10}};
        for (int i = 0; i < 3; ++i) {
            const auto& from = corners[i];
            const auto& to = corners[(i + 1) % 3];
            points += "<point startpoint=\"(" + num(from[0]) + "," + num(from[1]) + "," + zt +
                      ")\" endpoint=\"(" + num(to[0]) + "," + num(to[1]) + "," + zt + ")\"/>";
        }
        return groove(std::string("depth=\"1\" positionside=\"") + side + "\"", points);
    };
    const Converted out =
        convert(triangle(100, "nan", "0") + triangle(200, "5", "0") + triangle(300, "0", "1") +
                triangle(400, "nan", "0") + triangle(500, "1", "0") + triangle(600, "0", ""));
    ASSERT_EQ(out.front.inner_lines.size(), 6u);
    // Side "" comes first with 600, then side "0" by height 1, 5 and the two NaN ones as written,
    // giving 500, 200, 100, 400, and last side "1" with 300.
    const double expected_order[] = {600, 500, 200, 100, 400, 300};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(out.front.inner_lines[i][0].x, expected_order[i]) << i;
    }

    // Of two identical through cuts the lower start survives, with its depth.
    const std::string higher = groove("depth=\"18\"", rectangle_points(10, 10, 60, 30, 2));
    const std::string lower = groove("depth=\"19\"", rectangle_points(10, 10, 60, 30, 1));
    // The lower cut is written second, so its depth of 19 can come out only if sorting happens
    // before repeats are dropped.
    const Converted through = convert(higher + lower);
    ASSERT_EQ(through.front.slots.size(), 1u);
    EXPECT_EQ(through.front.slots[0].depth, 19);
}

TEST(Grooves, HugeCoordinatesSaturateKeysWithoutOverflow) {
    // The box spans the whole key range: its size and centre come from the
    // saturated keys in floating point, not from wrapped integers.
    const std::string huge = groove("depth=\"18\"", rectangle_points(-1e300, 10, 1e300, 30));
    const Converted out = convert(huge + huge);
    expect_counts(out.counts, 0, 1, 0, 0);
    ASSERT_EQ(out.front.slots.size(), 1u);
    EXPECT_EQ(out.front.slots[0].x, 0);
    // Keys count thousandths. The extent from -2^63 to 2^63 - 1 rounds to 2^64 as a double, and
    // dividing by 1000 returns to plate units. Subtracting the keys as 64-bit integers would have
    // wrapped to -1.
    EXPECT_EQ(out.front.slots[0].length, round3(std::ldexp(1.0, 64) / 1000));
    EXPECT_EQ(out.front.slots[0].width, 20);

    // Collapsed onto the key limit in x: no area, so a through contour.
    const std::string flat = groove("depth=\"18\"", rectangle_points(1e300, 10, 2e300, 30));
    // 1e300 and 2e300 saturate to the same key, so the x extent is 0. Two such cuts still compare
    // as equal and the second is dropped.
    expect_counts(convert(flat + flat).counts, 0, 0, 1, 0);
}

}  // namespace
}  // namespace dravel
