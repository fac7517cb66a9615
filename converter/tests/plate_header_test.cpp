/*
 * Checks the way from a plate element to a PlateHeader and on to the PanelProduc start tag. The
 * reading tests wrap attributes and children in a small document with plate_xml, parse it and hand
 * its first plate to read_banding or read_plate_header. The texts derived from several values, for
 * material, edge banding and remark, are also tested by direct calls with tables of cases. The two
 * tag tests start from the header built by sample_header and compare the written text exactly. The
 * tests share no changing state, so their order does not matter.
 */
#include "mirelda_to_sontrak/plate_header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "test_data.h"

namespace dravel {
namespace {

// NaN compares unequal to itself, so the cases that use it check the written text and not the
// number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Both arguments go into the document verbatim, so a caller has to write well-formed attributes
// and escape special characters itself. Empty attributes give "<plate >", which is still valid
// XML.
std::string plate_xml(std::string_view plate_attributes, std::string_view children = "") {
    return "<patchs><patch><plates><plate " + std::string(plate_attributes) + ">" +
           std::string(children) + "</plate></plates></patch></patchs>";
}

// Existence and not content decides which source is used: the first banding element, then
// bandingfront on the plate, then bandingfrontde, then the text "0". An empty bandingfront on the
// banding element therefore hides the plate's "2" and gives the text "" with the value 0.
TEST(PlateHeader, BandingComesFromTheFirstSourceThatExists) {
    struct Case {
        const char* why;
        const char* plate_attributes;
        const char* children;
        const char* front_text;
        double front_value;
    };
    const Case cases[] = {
        {"banding element wins over the plate attribute", R"(bandingfront="2")",
         R"(<bandings><banding bandingfront="1"/></bandings>)", "1", 1},
        {"an empty value on the banding element still exists", R"(bandingfront="2")",
         R"(<bandings><banding bandingfront=""/></bandings>)", "", 0},
        {"banding element without the attribute falls back to the plate",
         R"(bandingfront="2" bandingfrontde="3")", R"(<bandings><banding/></bandings>)", "2", 2},
        {"the de attribute is the last attribute consulted", R"(bandingfrontde="0.5")", "", "0.5",
         0.5},
        {"no source at all", "", "", "0", 0},
        {"only the first banding element counts", "",
         R"(<bandings><banding/><banding bandingfront="4"/></bandings>)", "0", 0},
        {"only the first bandings element counts", "",
         R"(<bandings/><bandings><banding bandingfront="4"/></bandings>)", "0", 0},
        {"banding texts are not trimmed", "",
         R"(<bandings><banding bandingfront=" 1"/></bandings>)", " 1", 0},
        {"an unreadable text reads as 0", R"(bandingfront="abc")", "", "abc", 0},
        {"a banding outside bandings is not consulted", R"(bandingfront="2")",
         R"(<banding bandingfront="1"/>)", "2", 2},
    };
    // Text and number are checked apart because the text is kept as read even when no number comes
    // out of it: " 1" keeps its space and has the value 0.
    for (const Case& c : cases) {
        const test::ParsedXml fixture(plate_xml(c.plate_attributes, c.children));
        const Banding banding = read_banding(fixture.first("plate"));
        EXPECT_EQ(banding.front.text, c.front_text) << c.why;
        EXPECT_EQ(banding.front.value, c.front_value) << c.why;
    }
}

// The fallback runs for each edge by itself. Here front comes from the banding element, back from
// the plate, left from its de attribute, and right has both plate attributes and takes 4 over the
// 9 of the de attribute. The results all differ, so a mix-up of edges would show.
TEST(PlateHeader, EachEdgeReadsItsOwnAttributes) {
    const test::ParsedXml fixture(
        plate_xml(R"(bandingback="2" bandingleftde="3" bandingrightde="9" bandingright="4")",
                  R"(<bandings><banding bandingfront="1"/></bandings>)"));
    const Banding banding = read_banding(fixture.first("plate"));
    EXPECT_EQ(banding.front.value, 1);
    EXPECT_EQ(banding.back.value, 2);
    EXPECT_EQ(banding.left.value, 3);
    EXPECT_EQ(banding.right.value, 4);
}

// The backslash appears when the name is not empty, even if the colour is. The thickness loses its
// fraction and is then clamped to the range of a 32-bit integer, so 3e9 and infinity both end at
// 2147483647, while NaN becomes 0.
TEST(PlateHeader, MaterialText) {
    struct Case {
        const char* name;
        const char* colour;
        double thickness;
        const char* expected;
    };
    // In "Oak--18mm" the first dash is the separator and the second is the sign. A thickness of
    // -0.5 is cut to 0 and loses its sign, hence "Oak-0mm".
    const Case cases[] = {
        {"", "Oak", 18.7, "Oak-18mm"},
        {"", "", 0, "-0mm"},
        {"MDF", "White", 18, "MDF\\White-18mm"},
        {"MDF", "", 18, "MDF\\-18mm"},
        {"", "Oak", -18.7, "Oak--18mm"},  // truncation toward zero
        {"", "Oak", -0.5, "Oak-0mm"},
        {"", "Oak", nan, "Oak-0mm"},
        {"", "Oak", inf, "Oak-2147483647mm"},
        {"", "Oak", -inf, "Oak--2147483648mm"},
        {"", "Oak", 3e9, "Oak-2147483647mm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(material_text(c.name, c.colour, c.thickness), c.expected)
            << c.name << " / " << c.colour << " / " << c.thickness;
    }
}

// The four numbers stand in the order front, back, left, right. Rounding works on the binary value
// and not on the decimal text: 0.05 is stored slightly above its tie and gives 0.1, while 0.15 and
// 0.35 are stored slightly below and give 0.1 and 0.3. A negative value that rounds to zero keeps
// its sign, and NaN is written without one.
TEST(PlateHeader, FbFaceRoundsTheStoredValueToOneDecimal) {
    struct Case {
        double front, back, left, right;
        const char* expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0.45, "1.0 1.0 0.0 0.5"},           // 0.45 is stored slightly above the tie
        {0.25, 0.75, 0.05, 0.15, "0.2 0.8 0.1 0.1"},  // exact ties go to the even digit
        {0.35, 2.5, 18, 100.96, "0.3 2.5 18.0 101.0"},
        {-0.04, -1.25, 1e20, 0, "-0.0 -1.2 100000000000000000000.0 0.0"},
        {nan, inf, -inf, -nan, "NaN inf -inf NaN"},
    };
    for (const Case& c : cases) {
        // The edge texts are left at their defaults, so the result has to come from the numbers.
        Banding banding;
        banding.front.value = c.front;
        banding.back.value = c.back;
        banding.left.value = c.left;
        banding.right.value = c.right;
        EXPECT_EQ(fbface_text(banding), c.expected);
    }
}

// The plate remark and the comments share the first place, and the comments count when the plate
// remark is blank. Cabinet remark, process route and order remark follow. Each text is trimmed,
// dropped if blank or equal to an earlier one, and joined with one space: "  ", "A", " A ", "B",
// "" gives A, a repeated A, then B, so "A B". The ideographic space U+3000 is trimmed too.
TEST(PlateHeader, RemarkKeepsDistinctNonBlankTextsInOrder) {
    struct Case {
        const char* why;
        const char* plate_remark;
        const char* comments;
        const char* cabinet_remark;
        const char* process_route;
        const char* order_remark;
        const char* expected;
    };
    const Case cases[] = {
        {"blank plate remark gives way to comments", "  ", "A", " A ", "B", "", "A B"},
        {"a non-blank plate remark hides comments", " P ", "A", "", "", "", "P"},
        {"all four candidates", "P", "", "C", "R", "O", "P C R O"},
        {"repeats are compared after trimming", "X", "", "X\u3000", "Y", " Y", "X Y"},
        {"comparison is exact, not case folded", "x", "", "X", "", "", "x X"},
        {"blank comments give nothing", "", " ", "", "", "", ""},
        {"inner space is kept", "a  b", "", "", "", "a  b", "a  b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remark_text(c.plate_remark, c.comments, c.cabinet_remark, c.process_route,
                              c.order_remark),
                  c.expected)
            << c.why;
    }
}

TEST(PlateHeader, ReadsEveryValueWithItsDefault) {
    // The empty plateremark lets comments supply the first part of the remark, which is why the
    // result starts with "c".
    const test::ParsedXml full(plate_xml(
        R"(height="18.50" platenickname="侧板" materialname="MDF" materialcolor="White" )"
        R"(numbercode="B0" numbercode1="B1" cabinetid="C7" platenumber="3" orderid="O1" )"
        R"(ordername="P1" customername="客户" cabinetname="柜" plateremark="" comments="c" )"
        R"(cabinetremark="r" processroute2="p" orderremark="o" bandingleft="1")"));
    // Width and depth are passed in by the caller, while the thickness is read from the height
    // attribute. The material text uses that thickness cut to 18, although the header keeps 18.5.
    const PlateHeader header = read_plate_header(full.first("plate"), 600, 400);
    EXPECT_EQ(header.width, 600);
    EXPECT_EQ(header.depth, 400);
    EXPECT_EQ(header.thickness, 18.5);
    EXPECT_EQ(header.name, "侧板");
    EXPECT_EQ(header.material_text, "MDF\\White-18mm");
    EXPECT_EQ(header.barcode0, "B0");
    EXPECT_EQ(header.barcode1, "B1");
    EXPECT_EQ(header.banding.left.value, 1);
    EXPECT_EQ(header.fbface_text, "0.0 0.0 1.0 0.0");
    EXPECT_EQ(header.cabinet_code, "C7");
    EXPECT_EQ(header.sub_order_number, "3");
    EXPECT_EQ(header.order_number, "O1");
    EXPECT_EQ(header.product_name, "P1");
    EXPECT_EQ(header.customer_name, "客户");
    EXPECT_EQ(header.cabinet_name, "柜");
    EXPECT_EQ(header.remark, "c r p o");

    // A missing and an empty platenumber both fall back to "1". A single space, tested further
    // down, counts as a value and is kept.
    for (const char* attributes : {"", R"(platenumber="")"}) {
        const test::ParsedXml bare(plate_xml(attributes));
        const PlateHeader defaults = read_plate_header(bare.first("plate"), 1, 2);
        EXPECT_EQ(defaults.sub_order_number, "1") << attributes;
        EXPECT_EQ(defaults.thickness, 0);
        EXPECT_EQ(defaults.material_text, "-0mm");
        EXPECT_EQ(defaults.name, "");
        EXPECT_EQ(defaults.fbface_text, "0.0 0.0 0.0 0.0");
        EXPECT_EQ(defaults.remark, "");
    }

    // A number attribute is not trimmed, and an unreadable one is 0.
    const test::ParsedXml spaced(plate_xml(R"(height=" 18" platenumber=" ")"));
    const PlateHeader spaced_header = read_plate_header(spaced.first("plate"), 1, 2);
    EXPECT_EQ(spaced_header.thickness, 0);
    EXPECT_EQ(spaced_header.sub_order_number, " ");
}

// Name, cabinet code, order number, product name and remark hold characters that matter in XML, so
// the tag tests can see the escaping. The second barcode and the left banding keep their defaults.
PlateHeader sample_header() {
    PlateHeader header;
    header.width = 600.0;
    header.depth = 400.5;
    header.thickness = 18.50;
    header.name = R"(A&"<>B)";
    header.material_text = "MDF\\White-18mm";
    header.barcode0 = "B0";
    header.banding.front.value = 1;
    header.banding.back.value = 1;
    header.banding.right.value = 0.45;
    header.fbface_text = "1.0 1.0 0.0 0.5";
    header.cabinet_code = "C<1";
    header.sub_order_number = "1";
    header.order_number = "O&1";
    header.product_name = "P\"";
    header.customer_name = "客户";
    header.cabinet_name = "柜";
    header.remark = "A<B";
    return header;
}

TEST(PlateHeader, StartTagWritesAllAttributesInOrder) {
    // The values are listed as they appear in the tag, so &, < and quotes are escaped while >
    // stays. CutWidth is the width less left and right banding, 600 - 0 - 0.45 = 599.55, and
    // CutDepth is the depth less front and back, 400.5 - 1 - 1 = 398.5.
    const std::vector<std::pair<const char*, const char*>> attributes = {
        {"Name", "A&amp;&quot;&lt;>B"},
        {"Barcode0", "B0"},
        {"Barcode1", ""},
        {"W", "600"},
        {"D", "400.5"},
        {"T", "18.5"},
        {"CutWidth", "599.55"},
        {"CutDepth", "398.5"},
        {"Material", "MDF\\White-18mm"},
        {"FBFace", "1.0 1.0 0.0 0.5"},
        {"FBWidth", "18 18 18 18"},
        {"FBDescription", ""},
        {"roomName", ""},
        {"roomNum", ""},
        {"OrderNo", "O&amp;1"},
        {"SubOrderNO", "1"},
        {"ProductName", "P&quot;"},
        {"OrderTime", ""},
        {"DeliveryTime", ""},
        {"CustomerName", "客户"},
        {"CustomerAddress", ""},
        {"CustomerTel", ""},
        {"Store", ""},
        {"StoreAddress", ""},
        {"StoreTel", ""},
        {"Designer", ""},
        {"DesignerTel", ""},
        {"CstName", "柜"},
        {"CstCode", "C&lt;1"},
        {"CstIndex", "C&lt;1"},
        {"CstWidth", "600"},
        {"CstDepth", "400.5"},
        {"CstHeight", "18.5"},
        {"CstCount", "1"},
        {"FcName", ""},
        {"FcCode", ""},
        {"FcWidth", "0"},
        {"FcDepth", "0"},
        {"FcHeight", "0"},
        {"Direction", "+Z"},
        {"TextureDir", "0"},
        {"HasTexDir", "1"},
        {"HorizatalFlag", ""},
        {"ExprW", ""},
        {"ExprD", ""},
        {"VirtualPanel", ""},
        {"Remark", "A&lt;B"},
        {"FBImage", ""},
        {"PanelOrDoor", "Panel"},
        {"Count", "1"},
    };
    // The count is stated separately, so a row lost from the table is reported as such and not as
    // a mismatch of two long strings.
    ASSERT_EQ(attributes.size(), 50u);
    // The two leading spaces and the space before the closing bracket belong to the expected
    // output.
    std::string expected = "  <PanelProduc";
    for (const auto& [name, value] : attributes) {
        expected += std::string(" ") + name + "=\"" + value + "\"";
    }
    expected += " >";
    EXPECT_EQ(panel_produc_start_tag(sample_header()), expected);
}

TEST(PlateHeader, SizesAreWrittenUnroundedAndCutSizesRounded) {
    PlateHeader header = sample_header();
    header.width = 0.1 + 0.2;
    header.depth = 2.0005;
    header.thickness = -0.0;
    // Without banding the cut sizes equal the plain sizes, so any difference between W and
    // CutWidth comes from rounding to three decimals.
    header.banding = Banding{};
    const std::string tag = panel_produc_start_tag(header);
    // Each searched piece starts with a space, so W cannot match the end of a longer name such as
    // ExprW.
    EXPECT_NE(tag.find(R"( W="0.30000000000000004" D="2.0005" T="-0" )"
                       R"(CutWidth="0.3" CutDepth="2.001" )"),
              std::string::npos)
        << tag;
    EXPECT_NE(tag.find(R"( CstWidth="0.30000000000000004" CstDepth="2.0005" CstHeight="-0" )"),
              std::string::npos)
        << tag;

    // Non-finite sizes and bandings still give a whole tag.
    header.width = nan;
    header.depth = inf;
    // The front banding is subtracted from the depth, and infinity minus minus infinity is still
    // infinity, so CutDepth reads "inf" and not "NaN".
    header.banding.front.value = -inf;
    // The face text is a field of its own and does not follow the banding, so it has to be
    // computed again after the change.
    header.fbface_text = fbface_text(header.banding);
    const std::string odd = panel_produc_start_tag(header);
    EXPECT_NE(odd.find(R"( W="NaN" D="inf" )"), std::string::npos) << odd;
    EXPECT_NE(odd.find(R"( CutWidth="NaN" CutDepth="inf" )"), std::string::npos) << odd;
    EXPECT_NE(odd.find(R"( FBFace="-inf 0.0 0.0 0.0" )"), std::string::npos) << odd;
    // Checking the end of the tag shows that writing went on past the odd numbers to the last
    // attribute.
    EXPECT_TRUE(odd.ends_with(R"( Count="1" >)"));
}

}  // namespace
}  // namespace dravel
