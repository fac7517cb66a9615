/*
 * Feeds small PanelProduc XML snippets through the panel converter and checks the plate text it
 * writes, along with the outcome it reports. Most cases build XML, turn it into one plate string
 * and then search that string line by line, so they rely on the converter writing one element per
 * line. Values are compared as written text, which makes rounding, negative zero and escaping part
 * of what is checked. Two string splitters used for materials and white space are tested directly,
 * and zero-size panels are also run through the document and report entry points.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravel/convert_document.h"
#include "sontrak_to_mirelda/panel_values.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/xml_node.h"
#include "util/xml_reader.h"

namespace dravel {
namespace {

// `plate` stays empty unless the outcome is `converted`, so a skipped panel can be told from one
// that produced empty text. `outcome` is filled in for either case.
struct Converted {
    std::optional<std::string> plate;
    PanelResult outcome;
};

// Converts the first PanelProduc of `xml`.
Converted convert(std::string_view xml) {
    Converted result;
    auto document = xml::parse_document(xml);
    // ADD_FAILURE records the failure without leaving the function. The ASSERT macros contain a
    // plain `return;` and so would not compile in a helper that returns a value.
    if (!document) {
        ADD_FAILURE() << document.error() << "\n" << xml;
        return result;
    }
    for (const xml::Node element : xml::root(document.value()).subtree()) {
        // The first match ends the search, so a second PanelProduc in the same input would be
        // ignored. Falling out of the loop means there was none, which is reported as a failure.
        if (element.name() != "PanelProduc") continue;
        PanelText converted = convert_panel(element);
        result.outcome = converted.result;
        if (converted.result.outcome == PanelOutcome::converted) {
            result.plate = std::move(converted.text);
        }
        return result;
    }
    ADD_FAILURE() << "no PanelProduc in\n" << xml;
    return result;
}

// For tests that expect a plate. Without one it records a failure and returns an empty string, so
// the caller carries on and its own checks then see "0 lines" or "<absent>".
std::string plate_of(std::string_view xml) {
    Converted converted = convert(xml);
    if (!converted.plate) {
        ADD_FAILURE() << "no plate for\n" << xml;
        return {};
    }
    return *converted.plate;
}

// The output lines that hold element `name`, in order.
std::vector<std::string> elements(const std::string& text, std::string_view name) {
    // The trailing space keeps longer names out: "<point " does not match "<points/>", and "<hole
    // " does not match "<holes>". It also means that an element written without attributes is not
    // found.
    const std::string open = std::string("<").append(name).append(" ");
    std::vector<std::string> found;
    std::size_t start = 0;
    // `start` may equal the size, where substr still gives an empty string; past that it would
    // throw. After the last line `start` becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // Needed for a last line without a newline. Left at npos, `end + 1` would wrap to 0 and
        // the scan would start over without end.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The line is kept whole, indentation included, which is why tests comparing full lines
        // spell out the leading spaces.
        if (line.find(open) != std::string::npos) found.push_back(line);
        start = end + 1;
    }
    return found;
}

// The written value of attribute `name` in one output line.
std::string value_of(const std::string& line, std::string_view name) {
    // The leading space and the `="` pin down the full attribute name: "depth" does not match
    // inside "slottingdepth", nor "numbercode" inside "numbercode1".
    const std::string key = std::string(" ").append(name).append("=\"");
    const std::size_t start = line.find(key);
    // A marker rather than an empty string, so that a missing attribute differs from one written
    // as `""`.
    if (start == std::string::npos) return "<absent>";
    const std::size_t value_start = start + key.size();
    // The value is returned still escaped, for example `A&amp;B`. If `line` is really several
    // lines, the first occurrence wins; tests use this to read the plate's own attributes from the
    // whole text.
    return line.substr(value_start, line.find('"', value_start) - value_start);
}

// Insists on exactly one such element. Otherwise the count, such as "2 lines", is returned in
// place of the value, and it shows up in the failed comparison.
std::string one_value(const std::string& plate, std::string_view element, std::string_view name) {
    const auto lines = elements(plate, element);
    if (lines.size() != 1) return std::to_string(lines.size()) + " lines";
    return value_of(lines[0], name);
}

// A panel 600 by 400 by 18 with one face holding `features`.
std::string panel_with_face(std::string_view face_attributes, std::string_view features,
                            std::string_view panel_attributes = R"(W="600" D="400" T="18")") {
    // `face_attributes` is glued straight onto "<PanelFace", so it must begin with a space or be
    // empty. `panel_attributes` needs none, as the literal before it ends in one.
    return "<PanelProduc " + std::string(panel_attributes) + "><PanelFace" +
           std::string(face_attributes) + ">" + std::string(features) +
           "</PanelFace></PanelProduc>";
}

TEST(ConvertPanel, VerticalDrillsMirrorOnTheBackFace) {
    // Rows use the default 600 by 400 by 18 panel. On the back, x = 100 becomes 600 - 100 = 500
    // and z becomes 18, while y is negated on both faces. A position that can't be read, such as "
    // 5", counts as 0. In the last row -2147483648 % 360 is -128, which is not 0, so the direction
    // is (0,0,-1).
    const struct {
        const char* face;
        const char* drill;
        const char* point;
        const char* side;
        const char* direction;
    } cases[] = {
        {R"( Index="0")", R"(Pos_x="100" Pos_y="50")", "(100,-50,0)", "0", "(0,0,1)"},
        // Seen from the back: x from the other edge, z at the thickness.
        {R"( Index="5")", R"(Pos_x="100" Pos_y="50")", "(500,-50,18)", "1", "(0,0,1)"},
        {"", R"(Pos_x="100" Pos_y="50")", "(500,-50,18)", "1", "(0,0,1)"},
        {R"( Index="0 ")", R"(Pos_x="100")", "(500,-0,18)", "1", "(0,0,1)"},  // not exactly "0"
        {R"( Index="")", R"(Pos_x="0.0004")", "(600,-0,18)", "1", "(0,0,1)"},
        // y = 0, absent or unreadable is negated into negative zero.
        {R"( Index="0")", R"(Pos_x="1.0005" Pos_y="0")", "(1.001,-0,0)", "0", "(0,0,1)"},
        {R"( Index="0")", R"(Pos_y="x")", "(0,-0,0)", "0", "(0,0,1)"},
        {R"( Index="0")", R"(Pos_x=" 5" Pos_y="-12.3455")", "(0,12.346,0)", "0", "(0,0,1)"},
        // Angle: 0 drills down into the face, anything else up.
        {R"( Index="0")", R"(Angle="180")", "(0,-0,0)", "0", "(0,0,-1)"},
        {R"( Index="0")", R"(Angle="360")", "(0,-0,0)", "0", "(0,0,1)"},
        {R"( Index="0")", R"(Angle="-360")", "(0,-0,0)", "0", "(0,0,1)"},
        {R"( Index="0")", R"(Angle="-90")", "(0,-0,0)", "0", "(0,0,-1)"},
        {R"( Index="0")", R"(Angle="+720")", "(0,-0,0)", "0", "(0,0,1)"},
        {R"( Index="0")", R"(Angle="90.0")", "(0,-0,0)", "0", "(0,0,1)"},  // not an integer
        {R"( Index="0")", R"(Angle=" 180")", "(0,-0,0)", "0", "(0,0,1)"},  // not trimmed
        {R"( Index="0")", R"(Angle="2147483640")", "(0,-0,0)", "0",
         "(0,0,-1)"},  // 2147483640 % 360 = 120
        {R"( Index="0")", R"(Angle="2147483648")", "(0,-0,0)", "0", "(0,0,1)"},  // overflow reads 0
        {R"( Index="0")", R"(Angle="-2147483648")", "(0,-0,0)", "0", "(0,0,-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.drill);
        const std::string plate =
            plate_of(panel_with_face(c.face, "<VerticalDrill " + std::string(c.drill) + "/>"));
        EXPECT_EQ(one_value(plate, "hole", "point"), c.point);
        EXPECT_EQ(one_value(plate, "hole", "positionside"), c.side);
        // Vertical holes carry "1" here on either face; the horizontal drills in the next test
        // carry "0".
        EXPECT_EQ(one_value(plate, "hole", "direction"), "1");
        EXPECT_EQ(one_value(plate, "hole", "drilldirection"), c.direction);
    }
}

TEST(ConvertPanel, HorizontalDrillDirectionsTurnOnTheBackFace) {
    // Angles are taken round the full circle: -90 gives the same as 270, and 450 the same as 90.
    // An angle off the quarter turns, like 45, or one that is no number gives the direction of 0.
    // On the back only the x part changes sign.
    const struct {
        const char* angle;
        const char* front;
        const char* back;
    } cases[] = {
        {"0", "(1,0,0)", "(-1,0,0)"},
        {"90", "(0,-1,0)", "(-0,-1,0)"},  // the back face negates a zero into "-0"
        {"180", "(-1,0,0)", "(1,0,0)"},
        {"270", "(0,1,0)", "(-0,1,0)"},
        {"-90", "(0,1,0)", "(-0,1,0)"},
        {"450", "(0,-1,0)", "(-0,-1,0)"},
        {"45", "(1,0,0)", "(-1,0,0)"},
        {"x", "(1,0,0)", "(-1,0,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const std::string drill = R"(<HorizontalDrill Name="HD" Pos_x="0" Pos_y="200" Angle=")" +
                                  std::string(c.angle) +
                                  R"(" Size_x="30" Size_y="8" Size_z="8" Depth="9"/>)";
        // The same drill is put on both faces, so any difference in the results comes from the
        // face index alone.
        const std::string front = plate_of(panel_with_face(R"( Index="0")", drill));
        const std::string back = plate_of(panel_with_face(R"( Index="5")", drill));
        EXPECT_EQ(one_value(front, "hole", "drilldirection"), c.front);
        EXPECT_EQ(one_value(back, "hole", "drilldirection"), c.back);
        // z is the drill's height in the edge on either face; Size_x is its depth.
        EXPECT_EQ(one_value(front, "hole", "point"), "(0,-200,9)");
        // Pos_x = 0 mirrors to 600 - 0 = 600. Unlike a vertical drill on the back, z does not move
        // to the thickness 18 but stays at the drill's Depth of 9.
        EXPECT_EQ(one_value(back, "hole", "point"), "(600,-200,9)");
        EXPECT_EQ(one_value(back, "hole", "diameter"), "8");
        EXPECT_EQ(one_value(back, "hole", "depth"), "30");
        EXPECT_EQ(one_value(back, "hole", "direction"), "0");
        EXPECT_EQ(one_value(back, "hole", "positionside"), "1");
    }
}

TEST(ConvertPanel, SlotsMirrorAndTurnOnTheBackFace) {
    // Pos_x is the middle of the slot and Size_x its length: 100 with 50 runs from 75 to 125. On
    // the back the middle moves to 500, giving 475 to 525, so the start stays the smaller x even
    // though the direction turns. In the last row, skipping the first rounding would give 499.9996
    // - 0.0003 = 499.9993, written as 499.999 instead of 500.
    const struct {
        const char* face;
        const char* slot;
        const char* start_x;
        const char* end_x;
        const char* z;
        const char* direction;
    } cases[] = {
        {R"( Index="0")", R"(Pos_x="100" Size_x="50")", "75", "125", "0", "(1,0,0)"},
        {R"( Index="5")", R"(Pos_x="100" Size_x="50")", "475", "525", "18", "(-1,0,0)"},
        {R"( Index="0")", R"(Angle="180")", "0", "0", "0", "(-1,0,0)"},
        {R"( Index="5")", R"(Angle="180")", "600", "600", "18", "(1,0,0)"},
        // Only the exact values 0 and 180 swap on the back.
        {R"( Index="5")", R"(Angle="360")", "600", "600", "18", "(1,0,0)"},
        {R"( Index="5")", R"(Angle="-180")", "600", "600", "18", "(-1,0,0)"},
        {R"( Index="5")", R"(Angle="x")", "600", "600", "18", "(-1,0,0)"},
        {R"( Index="0")", R"(Angle="90")", "0", "0", "0", "(0,-1,0)"},
        {R"( Index="5")", R"(Angle="90")", "600", "600", "18", "(0,-1,0)"},
        {R"( Index="5")", R"(Angle="-90")", "600", "600", "18", "(0,1,0)"},
        // Rounded after mirroring (499.9996 -> 500) and again after adding the half length.
        {R"( Index="5")", R"(Pos_x="100.0004" Size_x="0.0006")", "500", "500", "18", "(-1,0,0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.slot);
        // The thickness is 18.0004 for all rows, yet the back rows expect "18": slots round z,
        // whereas vertical drills on the back do not.
        const std::string plate = plate_of(
            panel_with_face(c.face, "<Slot " + std::string(c.slot) + R"( Size_y="6" Depth="8"/>)",
                            R"(W="600" D="400" T="18.0004")"));
        const auto line = elements(plate, "slotting");
        // Must be an ASSERT, since `line[0]` is read below. It ends the whole test, so the
        // remaining rows are not run after a failure here.
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(value_of(line[0], "slottingstartx"), c.start_x);
        EXPECT_EQ(value_of(line[0], "slottingendx"), c.end_x);
        // No row sets Pos_y, so the missing value reads as 0 and is negated into "-0".
        EXPECT_EQ(value_of(line[0], "slottingstarty"), "-0");
        EXPECT_EQ(value_of(line[0], "slottingendy"), "-0");
        EXPECT_EQ(value_of(line[0], "slottingstartz"), c.z);
        EXPECT_EQ(value_of(line[0], "slottingendz"), c.z);
        EXPECT_EQ(value_of(line[0], "drilldirection"), c.direction);
        EXPECT_EQ(value_of(line[0], "slottingwidth"), "6");
        EXPECT_EQ(value_of(line[0], "slottingdepth"), "8");
    }
}

TEST(ConvertPanel, VerticalDrillOnTheBackKeepsTheThicknessUnrounded) {
    const std::string plate = plate_of(panel_with_face(
        R"( Index="5")",
        R"(<VerticalDrill Pos_x="0.25" Pos_y="0" Size_x="5" Size_y="6" Depth="12"/>)",
        R"(W="600.0004" D="400" T="18.0004")"));
    // Only x is rounded: 600.0004 - 0.25 = 599.7504 becomes 599.75, while z keeps its fourth
    // decimal.
    EXPECT_EQ(one_value(plate, "hole", "point"), "(599.75,-0,18.0004)");
    // For a vertical drill Size_x is the diameter and Depth the depth. For a horizontal one,
    // Size_x is the depth.
    EXPECT_EQ(one_value(plate, "hole", "diameter"), "5");
    EXPECT_EQ(one_value(plate, "hole", "depth"), "12");
}

TEST(SplitMaterial, NameBeforeTheFirstBackslashColourWithoutTheLastDash) {
    // The colour is the part between the first and second backslash, cut at its last dash:
    // "Snow-White-18mm" gives "Snow-White". With no dash it is kept whole. With no backslash the
    // entire text is the name, dash included, and the colour is empty.
    const struct {
        const char* material;
        const char* name;
        const char* colour;
    } cases[] = {
        {R"(MDF\White-18mm)", "MDF", "White"},
        {R"(MDF\Snow-White-18mm)", "MDF", "Snow-White"},
        {R"(MDF\White)", "MDF", "White"},
        {R"(MDF\White-18mm\extra-part)", "MDF", "White"},
        {R"(\Oak-18mm)", "", "Oak"},
        {R"(MDF\)", "MDF", ""},
        {R"(MDF\-18mm)", "MDF", ""},
        {"Oak-18mm", "Oak-18mm", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        const MaterialParts parts = split_material(c.material);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.colour, c.colour);
    }
}

TEST(SplitWhiteSpace, SplitsAtRunsOfUnicodeWhiteSpace) {
    using Parts = std::vector<std::string_view>;
    EXPECT_EQ(split_white_space("1.0 1.0 0.0 0.5"), (Parts{"1.0", "1.0", "0.0", "0.5"}));
    // A mixed run of separators counts as one, and white space at either end adds no empty parts.
    EXPECT_EQ(split_white_space(" \t1\u3000\u00a0 2\n"), (Parts{"1", "2"}));
    EXPECT_EQ(split_white_space("1\u200b2"), (Parts{"1\u200b2"}));  // zero width space is no space
    EXPECT_EQ(split_white_space("长\u2003宽"), (Parts{"长", "宽"}));
    // White space alone gives an empty list, not a list with one empty part. The FBFace fallback
    // to "1" depends on this for a value like "  ".
    EXPECT_EQ(split_white_space(" \u3000 "), Parts{});
    EXPECT_EQ(split_white_space(""), Parts{});
}

TEST(ConvertPanel, PlateValuesAndTheirFallbacks) {
    // An empty SubOrderNO or CstCode falls back just like an absent one, but a single space counts
    // as a value and is kept. T goes through number parsing, so "1.8e1" comes out as 18 and "x" as
    // 0, while FBFace parts are copied as text, so "1.0" keeps its decimal. A fifth FBFace part is
    // ignored.
    const struct {
        const char* attributes;
        const char* attribute;
        const char* expected;
    } cases[] = {
        {R"(Material="MDF\Snow-White-18mm")", "materialname", "MDF"},
        {R"(Material="MDF\Snow-White-18mm")", "materialcolor", "Snow-White"},
        {R"(Material="Oak")", "materialname", "Oak"},
        {R"(Material="Oak")", "materialcolor", ""},
        {R"(Material="A&amp;B\C&quot;D-18mm")", "materialname", "A&amp;B"},
        {R"(Material="A&amp;B\C&quot;D-18mm")", "materialcolor", "C&quot;D"},
        {"", "platenumber", "1"},
        {R"(SubOrderNO="")", "platenumber", "1"},
        {R"(SubOrderNO=" ")", "platenumber", " "},
        {R"(SubOrderNO="7")", "platenumber", "7"},
        {R"(CstCode="" CstIndex="C9")", "cabinetid", "C9"},
        {R"(CstIndex="C9")", "cabinetid", "C9"},
        {R"(CstCode="C1" CstIndex="C9")", "cabinetid", "C1"},
        {R"(CstName="柜&lt;1")", "cabinetname", "柜&lt;1"},
        {R"(Remark="R")", "comments", "R"},
        {R"(Remark="R")", "plateremark", "R"},
        {R"(Name="A&amp;B")", "platenickname", "A&amp;B"},
        {R"(Barcode0=" 42 " Barcode1="43")", "numbercode", " 42 "},
        {R"(Barcode0=" 42 " Barcode1="43")", "numbercode1", "43"},
        // W, D and T are written as read, unrounded.
        {R"(T="18.00049")", "height", "18.00049"},
        {R"(T="x")", "height", "0"},
        {R"(T="NaN")", "height", "NaN"},
        {R"(T="1.8e1")", "height", "18"},
        // FBFace holds front, back, left and right; missing parts are "1".
        {R"(FBFace="1.0 1.0 0.0 0.5")", "bandingfrontde", "1.0"},
        {R"(FBFace="1.0 1.0 0.0 0.5")", "bandingrightde", "0.5"},
        {R"(FBFace="2 3")", "bandingbackde", "3"},
        {R"(FBFace="2 3")", "bandingleftde", "1"},
        {R"(FBFace="2 3")", "bandingrightde", "1"},
        {R"(FBFace="  ")", "bandingfrontde", "1"},
        {R"(FBFace="1 2 3 4 5")", "bandingrightde", "4"},
        // A quote or ampersand in FBFace must not break the document.
        {R"(FBFace="a&quot;b c&amp;d")", "bandingfrontde", "a&quot;b"},
        {R"(FBFace="a&quot;b c&amp;d")", "bandingbackde", "c&amp;d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // W and D are set in every row because a panel with a zero width or depth is skipped and
        // would give no plate to read.
        const std::string plate =
            plate_of("<PanelProduc W=\"600\" D=\"400\" " + std::string(c.attributes) + "/>");
        EXPECT_EQ(value_of(plate, c.attribute), c.expected);
    }
}

TEST(ConvertPanel, BandingElementRepeatsTheFbfaceTexts) {
    // Two parts are given, so the left and right edges show the fallback "1". The `<` inside the
    // second part has to come out escaped again.
    const std::string plate = plate_of(R"(<PanelProduc W="600" D="400" FBFace="1.0 a&lt;b"/>)");
    EXPECT_EQ(
        elements(plate, "banding"),
        std::vector<std::string>{
            R"~(          <banding bandingfront="1.0" bandingback="a&lt;b" bandingleft="1" bandingright="1"/>)~"});
}

TEST(ConvertPanel, ZeroSizeIsLoggedWithTheRawNameAndSkipped) {
    // A size that can't be read counts as 0, as does "-0", so " 600" and "600mm" both skip the
    // panel. In the last row D is missing as well, so both flags are set. The log shows the name
    // decoded and with its outer spaces, not escaped or trimmed.
    const struct {
        const char* attributes;
        const char* log;
        bool zero_width;
        bool zero_depth;
    } cases[] = {
        {R"(Name=" A&amp;B " W="0" D="400")", "板件 ' A&B ' 尺寸为0，跳过", true, false},
        {R"(W="600" D="-0")", "板件 '' 尺寸为0，跳过", false, true},
        {R"(Name="P" D="400")", "板件 'P' 尺寸为0，跳过", true, false},           // W absent
        {R"(Name="P" W=" 600" D="400")", "板件 'P' 尺寸为0，跳过", true, false},  // not trimmed
        {R"(Name="P" W="600mm")", "板件 'P' 尺寸为0，跳过", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string xml = "<PanelProduc " + std::string(c.attributes) + "/>";
        const Converted alone = convert(xml);
        EXPECT_FALSE(alone.plate.has_value());
        EXPECT_EQ(alone.outcome.outcome, PanelOutcome::zero_size);
        EXPECT_EQ(alone.outcome.zero_width, c.zero_width);
        EXPECT_EQ(alone.outcome.zero_depth, c.zero_depth);

        // The log line sits between the panel's progress line and the completion line.
        auto converted = convert_document(xml, true, std::nullopt);
        // Stops here on an error, before `value()` is used below.
        ASSERT_TRUE(converted.ok()) << converted.error();
        ASSERT_EQ(converted.value().log.size(), 4u);
        EXPECT_EQ(converted.value().log[2], c.log);
        // A skipped panel is noted in the log only; it does not count as a warning.
        EXPECT_TRUE(converted.value().warnings.empty());

        std::vector<PanelReport> panels;
        auto reported = convert_with_report(
            xml, {.direction = Direction::reverse}, [](std::string_view) { return success(); },
            [&panels](const ReportEvent& event) {
                // Events of other kinds also arrive here and are passed over. Returning success
                // tells the converter to go on.
                if (const auto* panel = std::get_if<PanelReport>(&event)) panels.push_back(*panel);
                return success();
            });
        ASSERT_TRUE(reported.ok());
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0].outcome, PanelOutcome::zero_size);
        EXPECT_EQ(panels[0].zero_width, c.zero_width);
        EXPECT_EQ(panels[0].zero_depth, c.zero_depth);
    }
}

TEST(ConvertPanel, NanAndNegativeSizesConvert) {
    // Only a size equal to zero is skipped. NaN compares unequal to 0, so it passes, as do
    // negative and infinite sizes. Both "NaN" and "nan" are accepted.
    for (const char* attributes :
         {R"(W="NaN" D="400")", R"(W="600" D="nan")", R"(W="-600" D="400")", R"(W="inf" D="1")"}) {
        SCOPED_TRACE(attributes);
        const Converted converted = convert("<PanelProduc " + std::string(attributes) + "/>");
        EXPECT_TRUE(converted.plate.has_value());
    }

    // NaN W mirrors every back-face x into NaN.
    const std::string plate = plate_of(panel_with_face(
        R"( Index="5")", R"(<VerticalDrill Pos_x="100"/><Slot Pos_x="100" Size_x="50"/>)",
        R"(W="NaN" D="400" T="18")"));
    // Only x depends on the width; y and z stay as they are for a normal panel.
    EXPECT_EQ(one_value(plate, "hole", "point"), "(NaN,-0,18)");
    EXPECT_EQ(one_value(plate, "slotting", "slottingstartx"), "NaN");
    EXPECT_EQ(value_of(plate, "width"), "NaN");
}

TEST(ConvertPanel, HolesFaceByFaceVerticalBeforeHorizontal) {
    const std::string plate = plate_of(R"(<PanelProduc W="600" D="400" T="18">
        <PanelFace Index="0">
          <HorizontalDrill Name="h0"/>
          <VerticalDrill Name="v0a"/>
          <Slot Pos_x="1"/>
          <VerticalDrill Name="v0b"/>
        </PanelFace>
        <Other><VerticalDrill Name="nested, not a face"/></Other>
        <PanelFace Index="5">
          <HorizontalDrill Name="h5"/>
          <Slot Pos_x="2"/>
          <VerticalDrill Name="v5"/>
          <Group><VerticalDrill Name="nested, not a child"/></Group>
        </PanelFace>
      </PanelProduc>)");
    std::vector<std::string> tags;
    for (const std::string& line : elements(plate, "hole"))
        tags.push_back(value_of(line, "holetag"));
    // Within a face the vertical drills come first, in document order, then the horizontal ones:
    // h0 is written first in the XML but follows v0a and v0b. The two nested drills are missing
    // because a face must be a direct child of the panel, and a drill a direct child of its face.
    EXPECT_EQ(tags, (std::vector<std::string>{"v0a", "v0b", "h0", "v5", "h5"}));
    const auto slots = elements(plate, "slotting");
    ASSERT_EQ(slots.size(), 2u);
    // Slots follow the order of their faces, so the one from Index 0 comes before the one from
    // Index 5.
    EXPECT_EQ(value_of(slots[0], "positionside"), "0");
    EXPECT_EQ(value_of(slots[1], "positionside"), "1");
}

TEST(ConvertPanel, HoleAndSlottingLinesCarryFixedAttributes) {
    const std::string plate = plate_of(panel_with_face(
        R"( Index="0")",
        R"(<VerticalDrill Name="铰链&amp;&quot;" Pos_x="10" Pos_y="20" Angle="0" Size_x="35" Size_y="35" Depth="12.5"/>)"
        R"(<Slot Name="开槽" Pos_x="300" Pos_y="380" Angle="0" Size_x="600" Size_y="4" Depth="8"/>)"));
    // Whole lines are compared, so the order of attributes matters too. The name was decoded on
    // reading and must be escaped again in `holetag`.
    EXPECT_EQ(
        elements(plate, "hole"),
        std::vector<std::string>{
            R"~(          <hole point="(10,-20,0)" diameter="35" depth="12.5" direction="1" positionside="0" drilldirection="(0,0,1)" holetag="铰链&amp;&quot;"/>)~"});
    // The slot is centred at 300 with length 600, so it runs from 0 to 600. Its Name does not
    // appear in the output, unlike that of a drill.
    EXPECT_EQ(
        elements(plate, "slotting"),
        std::vector<std::string>{
            R"~(          <slotting positionside="0" slottingstartx="0" slottingstarty="-380" slottingstartz="0" slottingendx="600" slottingendy="-380" slottingendz="0" slottingwidth="4" slottingdepth="8" specialtype="0" drilldirection="(1,0,0)" startpoint="0" HardwareNum="0"/>)~"});
}

TEST(ConvertPanel, OutlineIsAClosedRingFromTheFirstUsableOutline) {
    // A vertex needs at least two parts, so "5", "" and "7" are dropped. That leaves the first
    // OutLine with no points, and the search moves on to the next face, where CuttingOutLine is
    // not considered. The OutLine there supplies the ring, and later ones are ignored. A part that
    // is no number reads as 0, so "x -400" becomes (0,400,0).
    const std::string plate = plate_of(R"(<PanelProduc W="600" D="400" T="18">
        <PanelFace Index="0">
          <OutLine><Vertex Value="5"/><Vertex Value=""/></OutLine>
        </PanelFace>
        <PanelFace Index="5">
          <CuttingOutLine><Vertex Value="9 9 0"/></CuttingOutLine>
          <OutLine>
            <Vertex Value="0 0 0"/>
            <Vertex Value="600&#9;-0"/>
            <Vertex Value="600 -400.0004 0 extra"/>
            <Vertex Value="x -400"/>
            <Vertex Value="7"/>
          </OutLine>
          <OutLine><Vertex Value="1 1 0"/></OutLine>
        </PanelFace>
        <PanelFace Index="0">
          <OutLine><Vertex Value="2 2 0"/></OutLine>
        </PanelFace>
      </PanelProduc>)");
    // Four usable vertices give four segments; each starts where the previous one ended, and the
    // last returns to the first vertex. Y is negated, so "-0" turns into a plain 0 while "0" turns
    // into "-0", and -400.0004 is rounded to 400.
    const std::vector<std::string> expected = {
        R"~(          <point startpoint="(0,-0,0)" endpoint="(600,0,0)" radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)~",
        R"~(          <point startpoint="(600,0,0)" endpoint="(600,400,0)" radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)~",
        R"~(          <point startpoint="(600,400,0)" endpoint="(0,400,0)" radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)~",
        R"~(          <point startpoint="(0,400,0)" endpoint="(0,-0,0)" radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)~",
    };
    EXPECT_EQ(elements(plate, "point"), expected);
    // Back faces do not mirror the outline: it is the panel's own.
}

TEST(ConvertPanel, SinglePointOutlineReturnsToItself) {
    const std::string plate = plate_of(
        panel_with_face(R"( Index="0")", R"(<OutLine><Vertex Value="1.5 2.5 0"/></OutLine>)"));
    // One vertex still yields one segment, with equal start and end, rather than an empty list.
    EXPECT_EQ(
        elements(plate, "point"),
        std::vector<std::string>{
            R"~(          <point startpoint="(1.5,-2.5,0)" endpoint="(1.5,-2.5,0)" radius="-1" arcdirection="3" center="(0,0,0)" fb="1"/>)~"});
}

TEST(ConvertPanel, BarePanelGivesTheWholeFixedPlate) {
    // Pins the complete layout when only W and D are given: attribute order, indentation, fixed
    // texts and defaults. Empty `grooves`, `slotlines`, `points` and `corners` are self-closing,
    // while empty `holes` and `slottings` keep separate opening and closing lines. The text ends
    // without a newline. A new or moved plate attribute has to be added here as well.
    const std::string expected =
        R"(      <plate orderid="" ordername="" dealername="暂无经销商" platenumber="1" cabinetid="" cabinetname="" platenickname="" comments="" plateremark="" cabinetremark="" processroute2="" width="600" depth="400" height="0" plateflag="层板" materialname="" materialcolor="" mapstype="竖纹" customername="" bandingfrontde="1" bandingbackde="1" bandingleftde="1" bandingrightde="1" numbercode="" numbercode1="" platemassnum="1">)"
        "\n"
        R"(        <bandings>
          <banding bandingfront="1" bandingback="1" bandingleft="1" bandingright="1"/>
        </bandings>
        <grooves/>
        <slotlines/>
        <points/>
        <holes>
        </holes>
        <slottings>
        </slottings>
        <corners/>
      </plate>)";
    EXPECT_EQ(plate_of(R"(<PanelProduc W="600" D="400"/>)"), expected);
}

}  // namespace
}  // namespace dravel
