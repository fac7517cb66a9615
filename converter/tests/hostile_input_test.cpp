// Inputs built to break the converter: extreme sizes, nesting and counts,
// numbers at and beyond the limits of a double, and files cut short. Each
// must end in a well-formed document or in one line of error text, without a
// crash, a hang or memory out of proportion to the input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/output_text.h"
#include "dravel/convert_document.h"
#include "test_data.h"
#include "util/values.h"
#include "util/xml_node.h"
#include "util/xml_reader.h"

// The sanitizers run the same tests many times slower and with several times
// the memory; the sizes shrink there by this factor.
#if defined(__SANITIZE_ADDRESS__)
#define DRAVEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature and not through a macro. The test is nested
// because a preprocessor without __has_feature could not parse the call, even behind a && in the
// same condition.
#define DRAVEL_SANITIZED 1
#endif
#endif
#ifndef DRAVEL_SANITIZED
// Defined as 0 and not left undefined, because the tests use it as a value in ordinary conditional
// expressions, where an undefined name would not compile.
#define DRAVEL_SANITIZED 0
#endif

namespace dravel {
namespace {

// A divisor for sizes and counts: a depth of 1,000,000 becomes 100,000 under the sanitizer. The
// counts it divides are multiples of 10, so nothing is lost to integer division.
constexpr std::size_t shrink = DRAVEL_SANITIZED ? 10 : 1;

// Joins count copies of piece. The exact length is reserved first, so building tens of megabytes
// takes one allocation and no regrowth. A count of 0 gives an empty string.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// Counts by walking the parsed tree and not by searching the text, so a name that stands in an
// attribute value or a comment is not counted.
std::size_t count_elements(const xml::Document& document, std::string_view name) {
    std::size_t count = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (const xml::Node element : xml::root(document).subtree()) count += element.name() == name;
    return count;
}

// A successful conversion is a well-formed document with one panel (or
// plate) per converted input; a failure is one line of text.
void expect_document_or_one_line(const Result<ConversionResult>& result, bool reverse) {
    // The failed case returns early because there is no value to read below. The error must say
    // something and must stay on one line.
    if (!result) {
        EXPECT_FALSE(result.error().empty());
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
        return;
    }
    // The output is parsed again from its text, so a badly escaped value or an unclosed tag shows
    // up here. ASSERT_TRUE leaves this helper alone, not the calling test, which goes on with its
    // next statement.
    const ConversionResult& converted = result.value();
    const auto document = xml::parse_document(converted.document);
    ASSERT_TRUE(document.ok()) << document.error();
    // The element to count belongs to the output format: a reverse conversion writes plate
    // elements, a forward one PanelProduc. The count in the document must equal the count the
    // converter reports.
    EXPECT_EQ(count_elements(document.value(), reverse ? "plate" : "PanelProduc"),
              converted.converted);
    // An input may be counted in total without being converted, so the two numbers need not be
    // equal, but more converted than found would be a miscount.
    EXPECT_LE(converted.converted, converted.total);
}

// A closed 600 by 400 rectangle, each segment starting where the one before it ended. The x in the
// raw string delimiter is needed because the coordinates contain a parenthesis followed by a
// quote, which would end a plain raw string early.
const std::string sane_plate =
    R"(<plate platenickname="板" width="600" depth="400" height="18"><points>)"
    R"x(<point startpoint="(0,0,0)" endpoint="(600,0,0)"/>)x"
    R"x(<point startpoint="(600,0,0)" endpoint="(600,400,0)"/>)x"
    R"x(<point startpoint="(600,400,0)" endpoint="(0,400,0)"/>)x"
    R"x(<point startpoint="(0,400,0)" endpoint="(0,0,0)"/></points></plate>)x";

// The same size of board in the reverse format. Coordinates are separated by spaces and y runs
// negative: the corner (600,400) of the plate above is written 600 -400 0. Three corners are
// listed and the outline is not closed by a fourth.
const std::string sane_panel =
    R"(<PanelProduc Name="板" W="600" D="400" T="18"><PanelFace Index="0"><OutLine>)"
    R"(<Vertex Value="0 -0 0" /><Vertex Value="600 -0 0" /><Vertex Value="600 -400 0" />)"
    R"(</OutLine></PanelFace></PanelProduc>)";

// Code that calls itself once per level, whether to parse, to walk or to free the tree, would run
// out of stack at this depth.
TEST(HostileInput, MillionNestedElements) {
    const std::size_t depth = 1'000'000 / shrink;
    // The field converts holds the expected outcome, so that an input which must convert cannot
    // pass by failing politely, nor a broken one by being accepted.
    struct Case {
        const char* why;
        std::string text;
        bool reverse;
        bool converts;
    };
    // The first and third cases hide one good item under all the levels, so the search for it has
    // to go the whole way down. Nested plates use a hundredth of the depth, 10,000 levels or 1,000
    // under the sanitizer. The last two cases leave the full depth of elements open when the error
    // is met: one at the end of the text, one at the first wrong closing tag.
    const Case cases[] = {
        {"a plate at the bottom of the nesting",
         "<patchs>" + repeated("<a>", depth) + sane_plate + repeated("</a>", depth) + "</patchs>",
         false, true},
        {"plates nested in plates",
         repeated(R"(<plate width="10" depth="10">)", depth / 100) +
             repeated("</plate>", depth / 100),
         false, true},
        {"a panel at the bottom of the nesting",
         "<ProducData_ExpXML>" + repeated("<a>", depth) + sane_panel + repeated("</a>", depth) +
             "</ProducData_ExpXML>",
         true, true},
        {"never closed", "<patchs>" + repeated("<a>", depth), false, false},
        {"closed by the wrong names", "<patchs>" + repeated("<a>", depth) + repeated("</b>", depth),
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto result = convert_document(c.text, c.reverse, std::nullopt);
        // The message reads error() for a failed result alone, since a successful one has no error
        // to give.
        EXPECT_EQ(result.ok(), c.converts) << (result.ok() ? "" : result.error());
        expect_document_or_one_line(result, c.reverse);
    }
}

// Comparing each new attribute name with all earlier ones would take about 5 * 10^11 comparisons
// for a million names, so a quadratic check for duplicates shows up here as a hang.
TEST(HostileInput, MillionAttributesOnOneElement) {
    const std::size_t count = 1'000'000 / shrink;
    std::string attributes;
    // The names run a0, a1, a2 and so on, all different, so the element stays well formed until a
    // duplicate is added on purpose.
    for (std::size_t i = 0; i < count; ++i) {
        attributes += " a";
        attributes += integer_text(static_cast<std::int64_t>(i));
        attributes += "=\"1\"";
    }
    // The width and depth come after all the other attributes, so the converter must look past the
    // whole list to find the size of the plate.
    const std::string plate = "<plate" + attributes + R"( width="600" depth="400"/>)";
    const auto converted = convert_document(plate, false, std::nullopt);
    ASSERT_TRUE(converted.ok()) << converted.error();
    expect_document_or_one_line(converted, false);
    EXPECT_EQ(converted.value().converted, 1u);

    // The same with one name given twice, far apart.
    const auto duplicate =
        convert_document("<plate" + attributes + R"( a0="2"/>)", false, std::nullopt);
    // The name a0 is the first attribute and its repeat the last, so comparing neighbours would
    // miss it.
    ASSERT_FALSE(duplicate.ok());
    // The input has no line break, so the row is always 1. The column depends on how many
    // attributes were written, which shrink changes, so the text is checked up to the row and
    // again from its end.
    EXPECT_TRUE(duplicate.error().starts_with("XML 解析失败: attribute 'a0' at 1:"))
        << duplicate.error();
    EXPECT_TRUE(duplicate.error().ends_with(" is already defined")) << duplicate.error();
}

// One value of 100 MB, or 10 MB under the sanitizer. Copying it many times over, or growing a
// buffer in small fixed steps, would show in time or memory.
TEST(HostileInput, HundredMegabyteAttributeValue) {
    const std::size_t size = 100'000'000 / shrink;
    const std::string name(size, 'x');
    const std::string text = "<plate platenickname=\"" + name + R"(" width="600" depth="400"/>)";
    const auto result = convert_document(text, false, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    expect_document_or_one_line(result, false);
    // The name must arrive whole, not cut to some limit. The space before Name keeps the search
    // from matching the end of a longer attribute name.
    EXPECT_NE(result.value().document.find(" Name=\"" + name + "\""), std::string::npos);
}

TEST(HostileInput, TenMillionCharacterReferences) {
    // Each reference in the attribute takes 8 bytes and stands for a character of 3 bytes in
    // UTF-8, so 5,000,000 of them shrink from 40 MB to 15 MB. Code that moved the rest of the
    // value down after each one would be quadratic.
    const std::size_t count = 10'000'000 / shrink;
    // Half in an attribute value, rewritten; half in text, only checked.
    const std::string text = "<patchs><plate platenickname=\"" + repeated("&#x4E2D;", count / 2) +
                             R"(" width="600" depth="400"/>)" + repeated("&amp;", count / 2) +
                             "</patchs>";
    const auto result = convert_document(text, false, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    expect_document_or_one_line(result, false);
    // The output must carry the decoded characters themselves, in full number, and not the
    // references they were written as.
    EXPECT_NE(result.value().document.find(" Name=\"" + repeated("中", count / 2) + "\""),
              std::string::npos);
}

// Kept as text, because the spelling is part of the trial. The list holds NaN and infinity with
// mixed case and sign, the largest finite double, 1e400 which is beyond it, values in the
// subnormal range, 1e-400 which is too small even for that, and an integer of 30 digits that no
// 64-bit type can hold.
const std::vector<std::string> extreme_numbers = {"NaN",      "-nan",
                                                  "inf",      "-INF",
                                                  "Infinity", "1e308",
                                                  "-1e308",   "1.7976931348623157e308",
                                                  "1e400",    "1e-320",
                                                  "-1e-320",  "4.9e-324",
                                                  "1e-400",   "123456789012345678901234567890"};

// Every number a plate carries, in a plate that also carries every kind of
// feature: bandings, a contour with a true arc, holes on both faces and on
// the edge, slottings and grooves of each kind.
std::string plate_with_numbers(const std::string& size, const std::string& v) {
    // The value v is put into all three coordinates, so for 1e400 the point reads
    // (1e400,1e400,1e400). The width and depth come from size instead, so a caller can pair
    // ordinary dimensions with extreme features.
    const std::string triple = "(" + v + "," + v + "," + v + ")";
    const std::string arc = "radius=\"" + v + "\" arcdirection=\"2\" center=\"" + triple + "\"";
    // Fixed and extreme coordinates are mixed within one contour, so differences between an
    // ordinary and a huge or NaN position are formed too. The last outline arc has a chord from
    // (600,400) to (0,400) about the centre (300,400), which calls for a radius of 300. No value
    // in the list is 300, so radius and centre always disagree.
    return R"(<plate platenickname="极值" width=")" + size + "\" depth=\"" + size + "\" height=\"" +
           v + "\" bandingfront=\"" + v + "\" bandingleftde=\"" + v + "\">" +
           R"(<bandings><banding bandingback=")" + v + "\" bandingright=\"" + v +
           "\"/></bandings>" +
           "<points>"
           "<point startpoint=\"(0,0,0)\" endpoint=\"" +
           triple +
           "\"/>"
           "<point startpoint=\"" +
           triple + "\" endpoint=\"(600," + v + ",0)\" " + arc +
           "/>"
           "<point startpoint=\"(600,400,0)\" endpoint=\"(0,400,0)\" radius=\"" +
           v +
           "\" arcdirection=\"1\" center=\"(300,400,0)\"/>"
           "</points><holes>"
           "<hole point=\"" +
           triple + "\" diameter=\"" + v + "\" depth=\"" + v +
           "\" direction=\"1\" drilldirection=\"" + triple +
           "\"/>"
           "<hole point=\"" +
           triple + "\" diameter=\"" + v + "\" depth=\"" + v +
           "\" direction=\"1\" positionside=\"1\" drilldirection=\"(0,0,-1)\"/>"
           "<hole point=\"(0," +
           v + "," + v + ")\" diameter=\"8\" depth=\"" + v +
           "\" direction=\"0\" drilldirection=\"(" + v +
           ",0,0)\"/>"
           "</holes><slottings>"
           "<slotting slottingstartx=\"" +
           v + "\" slottingstarty=\"" + v + "\" slottingstartz=\"" + v + "\" slottingendx=\"" + v +
           "\" slottingendy=\"" + v + "\" slottingwidth=\"" + v + "\" slottingdepth=\"" + v +
           "\" drilldirection=\"" + triple +
           "\"/>"
           "</slottings><grooves>"
           "<groove depth=\"" +
           v + "\" ishole=\"1\">" +
           repeated(
               "<point startpoint=\"" + triple + "\" endpoint=\"" + triple + "\" " + arc + "/>",
               9) +
           "</groove>"
           "<groove depth=\"" +
           v +
           "\">"
           "<point startpoint=\"(10,10," +
           v + ")\" endpoint=\"(50,10," + v +
           ")\"/>"
           "<point startpoint=\"(50,10,0)\" endpoint=\"(50," +
           v +
           ",0)\"/>"
           "<point startpoint=\"(50,50,0)\" endpoint=\"(10,50,0)\"/>"
           "<point startpoint=\"(10,50,0)\" endpoint=\"(10,10,0)\"/></groove>"
           "<groove depth=\"18\" positionside=\"1\" ishole=\"1\">"
           "<point startpoint=\"(100,100,18)\" endpoint=\"(100,100,18)\" " +
           arc +
           "/>"
           "<point startpoint=\"(" +
           v +
           ",100,18)\" endpoint=\"(200,200,18)\"/>"
           "<point startpoint=\"(200,200,18)\" endpoint=\"(100,200,18)\"/></groove>"
           "</grooves></plate>";
}

std::string panel_with_numbers(const std::string& v) {
    // The third coordinate stays 0, while x and y both take the value.
    const std::string vertex = "<Vertex Value=\"" + v + " " + v + " 0\" />";
    // Some parts are odd in form as well as in value. One vertex holds a single number where the
    // others hold three, and the face with index 5 has its vertices outside an OutLine. The angles
    // stand at the edge of a signed 32-bit integer: 2147483648 is one past its maximum and
    // -2147483648 is its minimum.
    return "<PanelProduc Name=\"极值\" W=\"" + v + "\" D=\"" + v + "\" T=\"" + v + "\" FBFace=\"" +
           v + " " + v + " " + v + " " + v +
           "\">"
           "<PanelFace Index=\"" +
           v + "\"><OutLine>" + vertex + vertex + "<Vertex Value=\"" + v + "\" />" + vertex +
           "</OutLine>"
           "<VerticalDrill Name=\"孔\" Pos_x=\"" +
           v + "\" Pos_y=\"" + v + "\" Angle=\"2147483648\" Size_x=\"" + v + "\" Size_y=\"" + v +
           "\" Depth=\"" + v +
           "\" />"
           "<HorizontalDrill Name=\"孔\" Pos_x=\"" +
           v + "\" Pos_y=\"" + v + "\" Angle=\"-2147483648\" Size_x=\"" + v + "\" Size_y=\"" + v +
           "\" Size_z=\"" + v + "\" Depth=\"" + v +
           "\" />"
           "<Slot Name=\"开槽\" Pos_x=\"" +
           v + "\" Pos_y=\"" + v + "\" Angle=\"90\" Size_x=\"" + v + "\" Size_y=\"" + v +
           "\" Depth=\"" + v +
           "\" />"
           "</PanelFace><PanelFace Index=\"5\">" +
           vertex + "<VerticalDrill Pos_x=\"" + v + "\" Angle=\"180\" Size_x=\"" + v +
           "\" />"
           "</PanelFace></PanelProduc>";
}

TEST(HostileInput, ExtremeNumbersWhereverANumberIsRead) {
    for (const std::string& v : extreme_numbers) {
        SCOPED_TRACE(v);
        // The first plate has an extreme size as well as extreme features. The second keeps a size
        // of 600, so the features are also tried where the dimensions themselves are ordinary.
        const std::string plates =
            "<patchs>" + plate_with_numbers(v, v) + plate_with_numbers("600", v) + "</patchs>";
        const auto forward = convert_document(plates, false, std::nullopt);
        // One line of error text is not enough here: a strange number inside a plate must not make
        // the whole conversion fail.
        ASSERT_TRUE(forward.ok()) << forward.error();
        expect_document_or_one_line(forward, false);

        // The Sontrak document made of them converts back, and so does one
        // written with the same values in every reverse number.
        const auto back = convert_document(forward.value().document, true, std::nullopt);
        // Either outcome is accepted for the way back, unlike the conversions before and after it,
        // which must succeed.
        expect_document_or_one_line(back, true);
        const auto reverse =
            convert_document("<ProducData_ExpXML>" + panel_with_numbers(v) + "</ProducData_ExpXML>",
                             true, std::nullopt);
        ASSERT_TRUE(reverse.ok()) << reverse.error();
        expect_document_or_one_line(reverse, true);
    }
}

TEST(HostileInput, ArcsOfHugeRadiusAndTinySweep) {
    // Squaring these radii leaves the range of a double: 1e300 squared overflows to infinity and
    // 1e-300 squared underflows to 0. The sweep can vanish as well: a chord of 1e-9 on a radius of
    // 1e300 spans an angle of about 1e-309, below the smallest normal double.
    const char* arcs[] = {
        R"x(radius="1e300" arcdirection="2" center="(0,-1e300,0)")x",
        R"x(radius="1e300" arcdirection="1" center="(1e300,1e300,0)")x",
        R"x(radius="1e-300" arcdirection="2" center="(0,0,0)")x",
        R"x(radius="1e308" arcdirection="2" center="(-1e308,-1e308,0)")x",
        R"x(radius="5e-324" arcdirection="1" center="(1e-320,0,0)")x",
    };
    std::string plates = "<patchs>";
    for (const char* arc : arcs) {
        const std::string segment =
            std::string(R"x(<point startpoint="(0,0,0)" endpoint="(1e-9,0,0)" )x") + arc + "/>";
        // The same arc is used on two scales in one outline: first over the tiny chord of 1e-9,
        // then, after a straight line, from (600,400) back to the start, a chord of about 721.
        // With a radius of 1e-300 that chord is far longer than the circle is wide. The groove
        // repeats the tiny arc 12 times.
        plates += R"(<plate width="600" depth="400" height="18"><points>)" + segment +
                  R"x(<point startpoint="(1e-9,0,0)" endpoint="(600,400,0)"/>)x" +
                  R"x(<point startpoint="(600,400,0)" endpoint="(0,0,0)" )x" + arc + "/></points>" +
                  R"(<grooves><groove depth="18">)" + repeated(segment, 12) +
                  "</groove></grooves></plate>";
    }
    plates += "</patchs>";
    const auto result = convert_document(plates, false, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    expect_document_or_one_line(result, false);
    // No plate may be dropped for its arcs; the expected number follows the array when a case is
    // added.
    EXPECT_EQ(result.value().converted, std::size(arcs));
}

// Outlines of a million segments: round, saw-toothed, running back and forth
// between two points, and spread so far that distances overflow. The last
// two make every nearest-point search meet ties or infinite distances. The
// shapes that only try the search have fewer points (a quadratic search
// would still take hours), the far one fewest: its numbers take 150 digits.
TEST(HostileInput, OutlineOfAMillionPoints) {
    enum class Shape { circle, saw_tooth, back_and_forth, far_apart };
    for (const Shape shape :
         {Shape::circle, Shape::saw_tooth, Shape::back_and_forth, Shape::far_apart}) {
        // A scoped enumeration has no text form of its own, so the trace shows its number: 0 for
        // the circle up to 3 for the far points.
        SCOPED_TRACE(static_cast<int>(shape));
        const std::size_t count = (shape == Shape::circle      ? 1'000'000
                                   : shape == Shape::far_apart ? 50'000
                                                               : 200'000) /
                                  shrink;
        const auto position = [&](std::size_t i) {
            // The index wraps round, so position(count) is the same text as position(0) and the
            // outline closes exactly.
            i %= count;
            const double n = static_cast<double>(i);
            // These values are the saw tooth: x goes up by 1 a point while y alternates between 0
            // and 5. The other shapes overwrite them.
            double x = n;
            double y = i % 2 == 0 ? 0 : 5;
            if (shape == Shape::circle) {
                const double angle = 6.283185307179586 * n / static_cast<double>(count);
                // The circle has radius 100,000 about (100000,100000), so it just fills the
                // 200,000 square plate below. A million points put neighbours about 0.63 apart.
                x = round3(1e5 + 1e5 * std::cos(angle));
                y = round3(1e5 + 1e5 * std::sin(angle));
            } else if (shape == Shape::back_and_forth) {
                // Even points fall on (0,0) and odd ones on (100,50), so 200,000 points share two
                // positions and half of them tie for nearest.
                x = i % 2 == 0 ? 0 : 100;
                y = i % 2 == 0 ? 0 : 50;
            } else if (shape == Shape::far_apart) {
                // The y values differ by at least 1e200 unless two indices agree modulo 7, and
                // 1e200 squared overflows to infinity. Points with the same y can still be a
                // finite distance apart, so both kinds of distance occur in one outline.
                x = i % 2 == 0 ? n * 1e150 : -n * 1e150;
                y = static_cast<double>(i % 7) * 1e200;
            }
            std::string text = "(";
            append_number_text(text, x);
            text += ',';
            append_number_text(text, y);
            text += ",0)";
            return text;
        };
        std::string points;
        // An estimate to avoid most regrowth: the markup of a segment takes 34 bytes, which leaves
        // 30 for its two positions. Longer coordinates simply make the string grow.
        points.reserve(count * 64);
        std::string previous = position(0);
        // The loop runs up to count itself, because the last segment leads back to the start. Each
        // end text is reused as the next start, so joined segments match to the byte and each
        // position is formatted once.
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string next = position(i);
            points += "<point startpoint=\"" + previous + "\" endpoint=\"" + next + "\"/>";
            previous = next;
        }
        const std::string plate =
            R"(<plate width="200000" depth="200000" height="18" bandingleft="1" bandingfront="1">)"
            "<points>" +
            points + "</points></plate>";
        const auto result = convert_document(plate, false, std::nullopt);
        // Success is required even where distances overflow, so an infinite result may not turn
        // into an error.
        ASSERT_TRUE(result.ok()) << result.error();
        expect_document_or_one_line(result, false);
    }
}

// Every prefix of a fixture, as a file cut short at that byte would give.
TEST(HostileInput, FixturesCutAtEveryByte) {
    struct Fixture {
        const char* path;
        bool reverse;
    };
    const Fixture fixtures[] = {
        {"plates/grooves_of_every_kind.xml", false},
        {"plates/outline_with_arcs.xml", false},
        {"reverse/three_panels.sontrak.xml", true},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.path);
        const std::string bytes = read_test_data(fixture.path);
        // An empty fixture would reduce the loop below to a single empty prefix.
        ASSERT_FALSE(bytes.empty());
        // The upper bound is included, so that with a step of 1 the last prefix is the whole file.
        // The first is the empty input.
        for (std::size_t size = 0; size <= bytes.size(); size += DRAVEL_SANITIZED ? 7 : 1) {
            SCOPED_TRACE(size);
            // The prefix is a view into the fixture, so no copy is made for each length. The bytes
            // after the cut are still in memory, and the length alone marks the end. A cut can
            // fall inside a tag, a reference or a multi-byte character.
            const auto result = convert_document(std::string_view(bytes).substr(0, size),
                                                 fixture.reverse, std::nullopt);
            expect_document_or_one_line(result, fixture.reverse);
            // An XML error is the one the whole document's tree gives.
            const auto tree = xml::parse_document(std::string_view(bytes).substr(0, size));
            // The kind of error is read after the result is known to have failed, as it has no
            // meaning for a success.
            const bool xml_error = !result.ok() && result.error_kind() == ErrorKind::xml;
            // Kind and text must agree both ways: an XML error begins with the common prefix, and
            // an error of another kind does not.
            EXPECT_EQ(xml_error, !result.ok() && result.error().starts_with(xml_parse_failure));
            if (xml_error) {
                ASSERT_FALSE(tree.ok());
                EXPECT_EQ(result.error(), std::string(xml_parse_failure) + tree.error());
            }
            // This holds in one direction: text that is not well formed must not convert, but a
            // well-formed prefix may still be refused for another reason.
            if (!tree.ok()) {
                EXPECT_FALSE(result.ok());
            }
            if (size == bytes.size()) {
                EXPECT_TRUE(result.ok());
            }
            // Stops at the first bad prefix, since one fault would otherwise be reported again for
            // thousands of lengths. It also catches a failed ASSERT inside the helper, which does
            // not end this test by itself.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Panels are read on the converting threads, yet a fault anywhere is told
// as the whole document's tree tells it: the first, wherever it falls, and
// whatever comes after it.
TEST(HostileInput, FaultsInsidePanelsAreTheDocumentsFirst) {
    std::vector<std::string> plates;
    for (int i = 0; i < 40; ++i) {
        plates.push_back("<plate numbercode=\"" + std::to_string(i) +
                         "\" width=\"600\" depth=\"400\">\n<holes>"
                         "<hole point=\"(10,20,0)\" diameter=\"5\" depth=\"10\" "
                         "direction=\"1\" positionside=\"0\"/></holes>\n</plate>\n");
    }
    const auto document = [&](const std::vector<std::string>& with) {
        std::string text = "<?xml version=\"1.0\"?>\n<patchs><patch><plates>\n";
        for (const std::string& plate : with) text += plate;
        return text + "</plates></patch></patchs>\n";
    };
    // The faults differ in where they come to light. Some are wrong on the spot, such as the
    // undefined entity or the repeated attribute. An open t is noticed when the closing tag of the
    // plate arrives. The unclosed comment, instruction and CDATA section swallow the rest of the
    // text, the second fault included, so they are known at its end.
    const std::string faults[] = {
        "<t>&#1;</t>",
        "<t>&nbsp;</t>",
        "<t a='1' a='2'/>",
        "<t></u>",
        "<t>]]></t>",
        "<t>\x01</t>",
        "<!DOCTYPE t>",
        "<!-- open",
        "<t x='<'/>",
        "<t xml:a='1' xml:a='2'/>",
        "<q:t/>",
        "</plate></plate>",
        "<plate/>&#0;",
        "<t>",
        "<?pi",
        "<![CDATA[ open",
    };
    for (const std::string& fault : faults) {
        // The first plate, one in the middle and the last, so the fault meets threads with work
        // before it, after it or both.
        for (const std::size_t at : {std::size_t{0}, std::size_t{17}, std::size_t{39}}) {
            // A fresh copy for each position, because the insertions change it and an earlier
            // fault must not stay behind.
            std::vector<std::string> with = plates;
            with[at].insert(with[at].find("<holes>"), fault);
            // A second fault later must not win over the first.
            if (at != 39) with[39].insert(with[39].find("<holes>"), "<t>&bad;</t>");
            const std::string text = document(with);
            // The tree of the whole text is the reference, so no error text has to be written out
            // here for each fault.
            const auto tree = xml::parse_document(text);
            ASSERT_FALSE(tree.ok()) << fault;
            // One thread shows that the split reading is right in itself; three let a later plate
            // finish or fail before an earlier one.
            for (const unsigned threads : {1u, 3u}) {
                const auto result = convert_document(
                    text, {.direction = Direction::by_content, .threads = threads});
                ASSERT_FALSE(result.ok()) << fault << " in plate " << at;
                EXPECT_EQ(result.error_kind(), ErrorKind::xml);
                EXPECT_EQ(result.error(), std::string(xml_parse_failure) + tree.error())
                    << fault << " in plate " << at << " on " << threads << " threads";
            }
        }
    }
}

}  // namespace
}  // namespace dravel
