/*
 * Builds small job texts in memory, reads them as job versions and checks what the comparison
 * reports between two of them. Panel texts come from side_panel or plate(), panel_list wraps them
 * into one job, version_of parses that, and compare_panels or compare_jobs gets the result.
 * texts() turns differences into their printed form, so that one expected list covers content,
 * order and wording together. Expected strings are matched character for character, so rewording a
 * message in the tool means changing it here too.
 */
#include "tool/job_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel::tool {
namespace {

// The first test edits this text by searching for literal pieces such as height="18" or </holes>.
// Those pieces must stay spelled exactly so, and the first place where each occurs must be the one
// meant.
const char* const side_panel =
    R"x(<plate platenickname="侧板" width="800" depth="500" height="18" numbercode="B002" plateremark="">
        <points>
          <point startpoint="(0,0,0)" endpoint="(0,500,0)"/>
          <point startpoint="(0,500,0)" endpoint="(800,500,0)"/>
          <point startpoint="(800,500,0)" endpoint="(800,0,0)"/>
          <point startpoint="(800,0,0)" endpoint="(0,0,0)"/>
        </points>
        <holes>
          <hole point="(50,30,0)" direction="1" diameter="5" depth="12"/>
          <hole point="(100,30,0)" direction="1" diameter="5" depth="12"/>
        </holes>
        <grooves/>
      </plate>)x";

// Keeps the order given. A panel's number in the expectations is its place in this list counted
// from 1, panels without barcode included.
std::string panel_list(const std::vector<std::string>& plates) {
    std::string text = "<patchs><patch><plates>";
    for (const std::string& plate : plates) text += plate;
    return text + "</plates></patch></patchs>";
}

// A panel without points, holes or grooves. Calls with equal arguments give equal panels, so a
// test names only what should differ; an empty key makes a panel without barcode. The arguments go
// into the XML unescaped and must not contain quotes or markup.
std::string plate(const std::string& key, const std::string& width = "600",
                  const std::string& name = "层板") {
    return R"x(<plate platenickname=")x" + name + R"x(" width=")x" + width +
           R"x(" depth="300" height="18" numbercode=")x" + key + R"x("/>)x";
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A text that cannot be
// read therefore marks the test failed and yields an empty version, and the caller carries on with
// that.
JobVersion version_of(const std::string& text) {
    auto version = read_job_version(text);
    EXPECT_TRUE(version) << version.error();
    return version ? std::move(version).value() : JobVersion{};
}

// Keeps the order of the differences, so comparing the result also checks how they were sorted.
std::vector<std::string> texts(const std::vector<Difference>& differences) {
    std::vector<std::string> result;
    result.reserve(differences.size());
    for (const Difference& difference : differences) result.push_back(difference_text(difference));
    return result;
}

// A whole panel's differences, in the job's words, largest first.
TEST(JobDiffTest, ChangedPanelSaysWhatChangedLargestFirst) {
    std::string changed = side_panel;
    // Edits add up in the one copy. A piece that is not found makes find return npos, and replace
    // then throws std::out_of_range, so a stale search text fails the test instead of leaving the
    // panel unchanged.
    auto replace = [&changed](const std::string& from, const std::string& to) {
        changed.replace(changed.find(from), from.size(), to);
    };
    replace(R"x(height="18")x", R"x(height="25")x");
    replace(R"x(width="800")x", R"x(width="801")x");
    replace(R"x(plateremark="")x", R"x(plateremark="见光面")x");
    replace("</holes>",
            R"x(<hole point="(9,9,0)" direction="1" diameter="8" depth="9"/></holes>)x");
    // Splits the closing edge at (400,0,0). The shape stays the same, but 4 points become 5, and
    // that alone has to count as a changed outline.
    replace(R"x(<point startpoint="(800,0,0)" endpoint="(0,0,0)"/>)x",
            R"x(<point startpoint="(800,0,0)" endpoint="(400,0,0)"/>)x"
            R"x(<point startpoint="(400,0,0)" endpoint="(0,0,0)"/>)x");
    // A hole moved is one changed, not one removed and one added.
    replace(R"x(point="(100,30,0)")x", R"x(point="(100,40,0)")x");

    const JobVersion before = version_of(panel_list({side_panel}));
    const JobVersion after = version_of(panel_list({changed}));
    // version_of returns no panels when reading fails; stopping here keeps panels[0] below from
    // reading past the end.
    ASSERT_EQ(before.panels.size(), 1u);
    ASSERT_EQ(after.panels.size(), 1u);
    // The order follows neither the XML nor the edits above: width stands before height in the
    // panel, yet height comes first because it differs by 7 and width only by 1. The remark was
    // edited before the holes and still comes last.
    EXPECT_EQ(texts(compare_panels(before.panels[0].words, after.panels[0].words)),
              (std::vector<std::string>{
                  "height 18 → 25", "width 800 → 801", "holes: 改动 1 个、新增 1 个",
                  "points: 改动（4 → 5 个顶点）", "plateremark （空） → 见光面"}));
    EXPECT_TRUE(compare_panels(before.panels[0].words, before.panels[0].words).empty());
}

TEST(JobDiffTest, DifferenceTexts) {
    struct Case {
        Difference difference;
        const char* text;
    };
    // Leaves kind at its default, which prints as before → after. nullopt stands for an attribute
    // that is absent and prints （无）, while an empty string is present but empty and prints （空）.
    const auto value = [](const char* what, std::optional<std::string> before,
                          std::optional<std::string> after) {
        Difference difference;
        difference.what = what;
        difference.before = std::move(before);
        difference.after = std::move(after);
        return difference;
    };
    // Counts of zero are left out of the text. When all three are zero, the same parts are there
    // in another order, and the text says so.
    const auto parts = [](std::uint64_t changed, std::uint64_t added, std::uint64_t removed) {
        Difference difference;
        difference.kind = Difference::Kind::parts;
        difference.what = "Face5 VerticalDrill";
        difference.changed = changed;
        difference.added = added;
        difference.removed = removed;
        return difference;
    };
    Difference outline;
    outline.kind = Difference::Kind::outline;
    outline.what = "Face0 OutLine";
    // With 4 vertices on both sides the text gives no counts, unlike the 4 → 5 case in the test
    // above.
    outline.vertices_before = outline.vertices_after = 4;
    const Case cases[] = {
        {value("T", "18", "25"), "T 18 → 25"},
        {value("numbercode1", "B002-R", std::nullopt), "numbercode1 B002-R → （无）"},
        {value("Remark", std::nullopt, ""), "Remark （无） → （空）"},
        {parts(0, 2, 0), "Face5 VerticalDrill: 新增 2 个"},
        {parts(0, 0, 3), "Face5 VerticalDrill: 删除 3 个"},
        {parts(0, 0, 0), "Face5 VerticalDrill: 顺序改动"},
        {outline, "Face0 OutLine: 改动"},
    };
    for (const Case& item : cases) EXPECT_EQ(difference_text(item.difference), item.text);
}

// Matching by barcode key, the k-th occurrence with the k-th; panels
// without barcode only mentioned.
TEST(JobDiffTest, PanelsMatchByKeyAndOccurrence) {
    const JobVersion before = version_of(panel_list({
        plate("A1"),
        plate("A2"),
        plate("A2", "600", "第二块"),
        plate("A3"),
        plate("", "600", "背板"),
        plate("A4"),
    }));
    // A2 stands at 2 and 3 in the old list and at 3, 4 and 7 here, so 2 pairs with 3, 3 with 4,
    // and 7 is left over. A1 and A4 only move, which is no change.
    const JobVersion after = version_of(panel_list({
        plate("A5"),
        plate("A1"),
        plate("A2"),
        plate("A2", "610", "第二块"),
        plate("A4"),
        plate("", "600", "背板"),
        plate("A2"),
    }));
    const JobDiff diff = compare_jobs(before, after);
    // Changes come grouped as changed, added, removed, which is why new number 4 stands before new
    // number 1.
    ASSERT_EQ(diff.changes.size(), 4u);
    // The second A2 changed: the first stays unchanged.
    EXPECT_EQ(diff.changes[0].kind, ChangeKind::changed);
    EXPECT_EQ(diff.changes[0].barcode, "A2");
    EXPECT_EQ(diff.changes[0].old_number, 3u);
    EXPECT_EQ(diff.changes[0].new_number, 4u);
    EXPECT_EQ(texts(diff.changes[0].differences), std::vector<std::string>{"width 600 → 610"});
    // A5 and a third A2 are new; A3 is gone.
    EXPECT_EQ(diff.changes[1].kind, ChangeKind::added);
    EXPECT_EQ(diff.changes[1].new_number, 1u);
    EXPECT_EQ(diff.changes[2].kind, ChangeKind::added);
    EXPECT_EQ(diff.changes[2].new_number, 7u);
    EXPECT_EQ(diff.changes[3].kind, ChangeKind::removed);
    EXPECT_EQ(diff.changes[3].barcode, "A3");
    EXPECT_EQ(diff.changes[3].old_number, 4u);
    // The three unchanged are A1, the first A2 and A4; the panel without barcode is in none of the
    // four counts.
    EXPECT_EQ(change_totals(diff), "新增 2 块，修改 1 块，删除 1 块，未变 3 块");
    ASSERT_EQ(diff.old_without_barcode.size(), 1u);
    EXPECT_EQ(diff.old_without_barcode[0].number, 5u);
    EXPECT_EQ(diff.old_without_barcode[0].name, "背板");
    ASSERT_EQ(diff.new_without_barcode.size(), 1u);
    EXPECT_EQ(diff.new_without_barcode[0].number, 6u);
    EXPECT_TRUE(has_changes(diff));
    // Each version has one panel without barcode, and the summary reports 1, not the sum of 2.
    EXPECT_EQ(change_summary(diff),
              "与上一版本相比: 修改 1 块（A2），新增 2 块（A5、A2），删除 1 块（A3）；"
              "没有条码的板件未作比较 1 块");
    // The two #4 count in different lists: a changed panel shows its new number with the old one
    // in brackets, a removed one has only its old number.
    EXPECT_EQ(change_line(diff.changes[0]), "修改 #4 [A2] 第二块（旧版 #3）: width 600 → 610");
    EXPECT_EQ(change_line(diff.changes[3]), "删除 #4 [A3] 层板");
    // Each re-cut barcode once, in the new version's order.
    EXPECT_EQ(recut_barcodes(diff), (std::vector<std::string>{"A5", "A2"}));

    // Against itself, all three A2 find their partner: 7 panels less the one without barcode leave
    // 6 unchanged.
    const JobDiff same = compare_jobs(after, after);
    EXPECT_FALSE(has_changes(same));
    EXPECT_EQ(change_totals(same), "新增 0 块，修改 0 块，删除 0 块，未变 6 块");
    EXPECT_EQ(change_summary(same), "与上一版本相比: 没有改动；没有条码的板件未作比较 1 块");
}

// What the machine gets decides: a panel list's words that do not reach
// the converted panel change nothing, a Sontrak panel's whitespace and
// attribute order neither.
TEST(JobDiffTest, ChangedMeansWhatTheMachineGets) {
    const std::string order = R"x(<plate width="600" depth="300" height="18" numbercode="A1"/>)x";
    const std::string customer =
        R"x(<plate width="600" depth="300" height="18" numbercode="A1" erpcode="王"/>)x";
    EXPECT_FALSE(has_changes(
        compare_jobs(version_of(panel_list({order})), version_of(panel_list({customer})))));

    const std::string sontrak =
        R"x(<ProducData_ExpXML><PanelProduc Barcode0="S1" W="600" D="300" T="18">
        <PanelFace Index="0"><VerticalDrill Name="孔" Pos_x="1" Pos_y="-1"/></PanelFace>
      </PanelProduc></ProducData_ExpXML>)x";
    const std::string spaced = R"x(<ProducData_ExpXML>
      <PanelProduc   T="18" D="300" Barcode0="S1"  W="600" ><PanelFace Index="0">
            <VerticalDrill Pos_x="1"   Pos_y="-1" Name="孔" />
      </PanelFace></PanelProduc>
    </ProducData_ExpXML>)x";
    const std::string drilled =
        R"x(<ProducData_ExpXML><PanelProduc Barcode0="S1" W="600" D="300" T="18">
        <PanelFace Index="0"><VerticalDrill Name="孔" Pos_x="1" Pos_y="-1"/></PanelFace>
        <PanelFace Index="5"><VerticalDrill Name="孔" Pos_x="2" Pos_y="-1"/></PanelFace>
      </PanelProduc></ProducData_ExpXML>)x";
    const JobVersion original = version_of(sontrak);
    // The same reader takes both formats and sets the direction from the text; panels of this
    // format are compared by face and element, as the last expectation shows.
    EXPECT_EQ(original.direction, Direction::reverse);
    EXPECT_FALSE(has_changes(compare_jobs(original, version_of(spaced))));
    const JobDiff diff = compare_jobs(original, version_of(drilled));
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(texts(diff.changes[0].differences),
              (std::vector<std::string>{"Face5 VerticalDrill: 新增 1 个"}));
}

}  // namespace
}  // namespace dravel::tool
