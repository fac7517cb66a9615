/*
 * Runs whole jobs through convert_with_report and a JobChecker and compares the findings, counts,
 * operator lines and JSON objects that come out. Small string helpers piece the XML together, and
 * check_list sends it through gather twice: once judged by a listener on four threads, once from
 * the report events on one thread. Both runs must give the same lines before a test looks at the
 * result. Within a run the checker gets start first, then each panel's report, then finish, which
 * yields the JobFindings.
 */
#include "findings/job_findings.h"
#include "findings/finding_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_text.h"
#include "dravel/convert_document.h"
#include "panels_from_text.h"

namespace dravel::findings {
namespace {

TEST(Findings, OneSeverityPerRule) {
    // Nothing here walks the enum, so this test covers a new Rule only once it gets a row. The
    // names matter elsewhere too: the JSON objects carry them under "rule".
    const struct {
        Rule rule;
        Severity severity;
        const char* name;
    } table[] = {
        {Rule::unusable_number, Severity::error, "unusable_number"},
        {Rule::zero_thickness, Severity::error, "zero_thickness"},
        {Rule::negative_size, Severity::error, "negative_size"},
        {Rule::no_outline, Severity::error, "no_outline"},
        {Rule::nothing_converted, Severity::error, "nothing_converted"},
        {Rule::skipped_panel, Severity::warning, "skipped_panel"},
        {Rule::shared_barcode, Severity::warning, "shared_barcode"},
        {Rule::empty_barcode, Severity::warning, "empty_barcode"},
        {Rule::missing_barcode, Severity::warning, "missing_barcode"},
        {Rule::outside_outline, Severity::warning, "outside_outline"},
        {Rule::cutting_outline, Severity::warning, "cutting_outline"},
        {Rule::turned_over, Severity::note, "turned_over"},
        {Rule::mirrored, Severity::note, "mirrored"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(severity_of(row.rule), row.severity) << row.name;
        EXPECT_EQ(rule_name(row.rule), row.name);
    }
}

// Every finding of a job as lines, the job's own first.
std::vector<std::string> finding_lines(const JobFindings& job) {
    // Not the finding_lines that takes a second argument and gives the operator's lines. Barcode
    // and name stand before each text, so check_list also notices a finding that moved to another
    // panel.
    std::vector<std::string> lines;
    for (const Finding& found : job.job) lines.push_back("job " + found.text);
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) {
            lines.push_back(panel.barcode + " " + panel.name + " " + found.text);
        }
    }
    return lines;
}

// Judges each panel's own part on the converting threads, as the programs do.
class Judging final : public PanelListener<JudgedPanel> {
public:
    explicit Judging(JobChecker& checker) : checker_(checker) {}

    // Returns its result instead of storing it, as several threads may be in here at once. It sees
    // one report alone, so a rule that spans panels, such as shared_barcode, cannot be settled
    // here.
    JudgedPanel prepare(const PanelReport& panel) const override {
        return checker_.judge_alone(panel);
    }

    Result<void> hear(const PanelReport& panel, JudgedPanel judged) override {
        checker_.panel(panel, std::move(judged));
        return success();
    }

private:
    // The checker must outlive this listener; gather declares it first, so it is destroyed last.
    JobChecker& checker_;
};

// Converts a job and gathers its findings as the programs do: each panel's
// own part worked out on the converting threads and no document made, or,
// with `prepare` false, all of it as the panels' reports come, beside the
// document.
JobFindings gather(const std::string& list, const std::optional<BarcodeList>& barcodes,
                   bool prepare) {
    JobChecker checker;
    Judging judging(checker);
    JobFindings job;
    // Drops the text, but being a real sink it still has the document made, which the empty
    // DocumentSink{} of the prepared run does not.
    const DocumentSink discard = [](std::string_view) { return success(); };
    ConversionOptions options{.direction = Direction::by_content, .barcodes = barcodes};
    options.threads = prepare ? 4 : 1;
    // Only the address is kept, so judging has to live until convert_with_report returns.
    if (prepare) options.listeners = {&judging};
    auto end = convert_with_report(list, options, prepare ? DocumentSink{} : discard,
                                   [&](const ReportEvent& event) -> Result<void> {
                                       if (const auto* start = std::get_if<ReportStart>(&event))
                                           return checker.start(*start);
                                       if (const auto* panel = std::get_if<PanelReport>(&event)) {
                                           // In the prepared run hear has already given this panel
                                           // to the checker; a second call here would enter it
                                           // twice.
                                           if (!prepare) checker.panel(*panel);
                                       } else {
                                           job = checker.finish(std::get<ReportEnd>(event));
                                       }
                                       return success();
                                   });
    // Not an ASSERT, which cannot stand in a function that returns a value. error() is read only
    // when the expectation fails, and even then the job gathered so far is returned.
    EXPECT_TRUE(end.ok()) << end.error();
    return job;
}

// The findings of a job, which must not depend on where each panel's own
// part was worked out, nor on whether the document is made.
JobFindings check_list(const std::string& list,
                       const std::optional<BarcodeList>& barcodes = std::nullopt) {
    JobFindings prepared = gather(list, barcodes, true);
    // Compares texts, barcodes, names and order, but not severities and counts; tests read those
    // from the prepared run, the one returned.
    EXPECT_EQ(finding_lines(prepared), finding_lines(gather(list, barcodes, false)));
    return prepared;
}

std::string plate(const std::string& attributes, const std::string& content = "") {
    return "<plate " + attributes + ">" + content + "</plate>";
}

std::vector<std::string> texts(const PanelFindings& panel) {
    std::vector<std::string> lines;
    for (const Finding& found : panel.findings) {
        lines.push_back(std::string(rule_name(found.rule)) + ": " + found.text);
    }
    return lines;
}

TEST(JobChecker, FindsWhatEachPanelAndTheWholeJobNeed) {
    const std::string square =
        "<points><point startpoint=\"(0,0,0)\" endpoint=\"(600,0,0)\"/>"
        "<point startpoint=\"(600,0,0)\" endpoint=\"(600,400,0)\"/>"
        "<point startpoint=\"(600,400,0)\" endpoint=\"(0,400,0)\"/>"
        "<point startpoint=\"(0,400,0)\" endpoint=\"(0,0,0)\"/></points>";
    // The hole starts at z 18, the full height of plate E, and runs down. It is the plate's only
    // vertical hole, so all of them lie on the back and the plate is turned over.
    const std::string back_hole =
        "<holes><hole point=\"(100,50,18)\" direction=\"1\" drilldirection=\"(0,0,-1)\" "
        "diameter=\"5\" depth=\"10\"/></holes>";
    const std::string list =
        "<patchs><patch><plates>" +
        plate("platenickname=\"A\" numbercode=\"BC1\" width=\"600\" depth=\"400\" height=\"18\"",
              square) +
        plate("platenickname=\"B\" numbercode=\"BC2\" width=\"600\" depth=\"0\" height=\"18\"") +
        plate("platenickname=\"C\" numbercode=\"BC1\" width=\"600\" depth=\"400\"", square) +
        plate("platenickname=\"D\" width=\"600\" depth=\"400\" height=\"18\"", square) +
        plate(
            "platenickname=\"E\" numbercode=\"BC5\" width=\"600\" depth=\"400\" height=\"18\" "
            "plateflag=\"层板\"",
            square + back_hole) +
        "</plates></patch></patchs>";
    // BC1 selects both A and C, idx-3 selects D, the fourth plate counted from 0, and BC9 matches
    // nothing, which becomes the job's only finding of its own.
    const JobFindings job = check_list(list, BarcodeList{"BC1", "BC2", "idx-3", "BC5", "BC9"});

    ASSERT_EQ(job.job.size(), 1u);
    EXPECT_EQ(job.job[0].rule, Rule::missing_barcode);
    EXPECT_EQ(job.job[0].text, "条码 BC9 没有对应的板件");
    ASSERT_EQ(job.panels.size(), 5u);
    EXPECT_EQ(texts(job.panels[0]),
              std::vector<std::string>{"shared_barcode: 条码 numbercode 'BC1' 用于 2 块板件"});
    EXPECT_EQ(texts(job.panels[1]),
              std::vector<std::string>{
                  "skipped_panel: 尺寸为 0，未转换：深度 depth 为 0（缺失或无法读取也按 0 计）"});
    // A skipped plate keeps its place in panels, so D after it is still #4.
    EXPECT_TRUE(job.panels[1].skipped);
    // No height: thickness 0, an error ahead of the warning, in the list's own words.
    EXPECT_EQ(
        texts(job.panels[2]),
        (std::vector<std::string>{"zero_thickness: 厚度 height 为 0（缺失或无法读取也按 0 计）",
                                  "shared_barcode: 条码 numbercode 'BC1' 用于 2 块板件"}));
    EXPECT_EQ(texts(job.panels[3]), std::vector<std::string>{"empty_barcode: 没有条码 numbercode"});
    // Selected by its stand-in key, which never shows as its barcode.
    EXPECT_EQ(job.panels[3].barcode, "");
    EXPECT_EQ(panel_label(job.panels[3]), "#4 [无条码] D");
    EXPECT_EQ(texts(job.panels[4]),
              std::vector<std::string>{"turned_over: 垂直孔全在反面，整板翻面（层板：X 镜像）"});
    EXPECT_EQ(panel_label(job.panels[4]), "#5 [BC5] E");

    EXPECT_EQ(job.counts.panels, 5u);
    EXPECT_EQ(job.counts.skipped, 1u);
    // The error is C's thickness. The warnings are BC1 on A and on C, the skipped B, D without a
    // barcode and the unmatched BC9: 2 + 1 + 1 + 1 = 5, so job-wide findings count along with
    // those of the panels.
    EXPECT_EQ(job.counts.errors, 1u);
    EXPECT_EQ(job.counts.warnings, 5u);
    EXPECT_EQ(job.counts.notes, 1u);
}

TEST(JobChecker, AJobThatConvertsNothingIsAnError) {
    // These plates stand directly under patchs, without patch and plates around them, and are
    // found all the same. The second has no width, which counts as 0.
    const JobFindings job = check_list("<patchs>" + plate("width=\"0\" depth=\"0\"") +
                                       plate("platenickname=\"P\" depth=\"5\"") + "</patchs>");
    ASSERT_EQ(job.job.size(), 1u);
    EXPECT_EQ(job.job[0].rule, Rule::nothing_converted);
    EXPECT_EQ(job.job[0].text, "没有转换出任何板件（共 2 块，全部跳过）");
    EXPECT_EQ(texts(job.panels[0]),
              std::vector<std::string>{"skipped_panel: 尺寸为 0，未转换：宽度 width 和深度 depth "
                                       "都为 0（缺失或无法读取也按 0 计）"});
    EXPECT_EQ(panel_label(job.panels[0]), "#1 [无条码] （无名称）");
    // Both plates lack a height too, yet only the job's own error counts: a skipped plate gets no
    // zero_thickness on top.
    EXPECT_EQ(job.counts.errors, 1u);
    EXPECT_EQ(job.counts.skipped, 2u);
}

// A production document goes to the machines as it is: its own panels are
// judged, a panel that would not convert back included.
TEST(JobChecker, JudgesTheOwnPanelsOfAProductionDocument) {
    const JobFindings job = check_list(
        "<ProducData_ExpXML><PanelProduc Name=\"P\" Barcode0=\"B1\" W=\"0\" D=\"400\">"
        "<PanelFace Index=\"0\"><OutLine><Vertex Value=\"0 0 0\" /></OutLine></PanelFace>"
        "</PanelProduc></ProducData_ExpXML>");
    EXPECT_EQ(job.direction, Direction::reverse);
    ASSERT_EQ(job.panels.size(), 1u);
    // Unlike a skipped plate of a panel list, this panel is still judged by the other rules, and
    // the error on T comes ahead of the warning on W.
    EXPECT_EQ(texts(job.panels[0]),
              (std::vector<std::string>{
                  "unusable_number: 缺少 T",
                  "skipped_panel: 尺寸为 0，未转换：宽度 W 为 0（缺失或无法读取也按 0 计）"}));
}

// A JSON text as the rendering writes it, for expectations that read as the
// texts they hold.
std::string json(std::string_view text) {
    std::string quoted;
    append_json_string(quoted, text);
    return quoted;
}

// The outline spans x 0..600 and y -400..0 whatever W and D say, so a case can break a size
// without moving the edges a drill is measured against.
std::string sontrak_panel(const std::string& attributes, const std::string& face = "") {
    return "<ProducData_ExpXML><PanelProduc Name=\"P\" Barcode0=\"B1\" " + attributes +
           "><PanelFace Index=\"0\"><OutLine><Vertex Value=\"0 -0 0\" /><Vertex Value=\"0 -400 "
           "0\" /><Vertex Value=\"600 -400 0\" /><Vertex Value=\"600 -0 0\" /></OutLine>" +
           face + "</PanelFace></PanelProduc></ProducData_ExpXML>";
}

std::string sontrak_sizes(const std::string& w, const std::string& d, const std::string& t) {
    return "W=\"" + w + "\" D=\"" + d + "\" T=\"" + t +
           "\" CutWidth=\"600\" CutDepth=\"399\" FBFace=\"1.0 0.0 0.0 0.0\"";
}

std::string one_plate(const std::string& attributes) {
    return "<patchs><patch><plates>" + plate(attributes) + "</plates></patch></patchs>";
}

// Each rule on one panel that breaks it and one just inside its limit, a
// panel list and a production document each in its own words: the facts,
// the operator's line and the JSON object come from the same finding.
TEST(FindingText, EachRuleGivesItsFactsAndBothRenderings) {
    // The fields after inside describe the first finding of the job's single panel. The last two
    // default to barcode B1 and name P; only rows whose plate lacks one override them.
    struct Case {
        const char* why;
        std::string job;     // breaks the rule
        std::string inside;  // just inside its limit: no finding
        Rule rule;
        std::string attribute, value, limit;
        std::string line;  // the first line
        std::string text;  // the finding's own text, as the JSON carries it
        std::string barcode_json = "\"B1\"";
        std::string name_json = "\"P\"";
    };
    // The numbercode keeps empty_barcode quiet, which would otherwise spoil the count of 0
    // required of an inside document.
    const std::string named = "platenickname=\"P\" numbercode=\"B1\" ";
    // Stops after Pos_x=, and each row adds the quoted value and closes the element. Size_x 5
    // means a radius of 2.5: at x 2.48 the circle reaches -0.02, beyond the edge at 0 by more than
    // the limit of 0.01; at 2.49 it is 0.01 beyond and passes.
    const std::string drill_at =
        "<VerticalDrill Name=\"a\" Pos_y=\"-100\" Angle=\"0\" "
        "Size_x=\"5\" Size_y=\"5\" Depth=\"12\" Pos_x=";
    const Case cases[] = {
        {"a negative thickness in a panel list",
         one_plate(named + "width=\"600\" depth=\"400\" height=\"-18\""),
         one_plate(named + "width=\"600\" depth=\"400\" height=\"0.001\""), Rule::negative_size,
         "height", "-18", "> 0",
         "错误: #1 [B1] P: 厚度 height 为负数: -18 → 在设计软件中把这块板的尺寸改为正数后重新导出",
         "厚度 height 为负数: -18"},
        {"the same in a production document", sontrak_panel(sontrak_sizes("600", "400", "-18")),
         sontrak_panel(sontrak_sizes("600", "400", "0.001")), Rule::negative_size, "T", "-18",
         "> 0",
         "错误: #1 [B1] P: 厚度 T 为负数: -18 → 在设计软件中把这块板的尺寸改为正数后重新导出",
         "厚度 T 为负数: -18"},
        {"a negative width of a panel without barcode and name",
         one_plate("width=\"-600\" depth=\"400\" height=\"18\""),
         one_plate(named + "width=\"0.001\" depth=\"400\" height=\"18\""), Rule::negative_size,
         "width", "-600", "> 0",
         "错误: #1 [无条码] （无名称）: 宽度 width 为负数: -600 → "
         "在设计软件中把这块板的尺寸改为正数后重新导出",
         "宽度 width 为负数: -600", "null", "null"},
        {"a negative depth in a production document",
         sontrak_panel(sontrak_sizes("600", "-400", "18")),
         sontrak_panel(sontrak_sizes("600", "0.001", "18")), Rule::negative_size, "D", "-400",
         "> 0",
         "错误: #1 [B1] P: 深度 D 为负数: -400 → 在设计软件中把这块板的尺寸改为正数后重新导出",
         "深度 D 为负数: -400"},
        {"a thickness of 0 in a panel list",
         one_plate(named + "width=\"600\" depth=\"400\" height=\"0\""),
         one_plate(named + "width=\"600\" depth=\"400\" height=\"0.001\""), Rule::zero_thickness,
         "height", "0", "> 0",
         "错误: #1 [B1] P: 厚度 height 为 0（缺失或无法读取也按 0 计） → "
         "在设计软件中设置这块板的厚度后重新导出",
         "厚度 height 为 0（缺失或无法读取也按 0 计）"},
        {"a drill 0.02 beyond the outline",
         sontrak_panel(sontrak_sizes("600", "400", "18"), drill_at + "\"2.48\" />"),
         sontrak_panel(sontrak_sizes("600", "400", "18"), drill_at + "\"2.49\" />"),
         Rule::outside_outline, "Face0 VerticalDrill 'a'", "0.02", "0.01",
         "警告: #1 [B1] P: Face0 VerticalDrill 'a' 位于 (2.48, -100)，超出外轮廓范围 0.02 → "
         "在预览页面中查看这块板，在设计软件中改正孔槽位置或轮廓后重新导出",
         "Face0 VerticalDrill 'a' 位于 (2.48, -100)，超出外轮廓范围 0.02"},
        {"a panel list's plate without numbercode",
         one_plate("platenickname=\"P\" width=\"600\" depth=\"400\" height=\"18\""),
         one_plate(named + "width=\"600\" depth=\"400\" height=\"18\""), Rule::empty_barcode,
         "numbercode", "", "",
         "警告: #1 [无条码] P: 没有条码 numbercode → 在设计软件中给这块板设置条码后重新导出",
         "没有条码 numbercode", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // An error or warning of any rule fails the inside document, not just one of the rule
        // under test; notes are not counted.
        EXPECT_EQ(check_list(c.inside).counts.errors + check_list(c.inside).counts.warnings, 0u);
        const JobFindings job = check_list(c.job);
        ASSERT_EQ(job.panels.size(), 1u);
        ASSERT_FALSE(job.panels[0].findings.empty());
        // Only the leading finding is compared, so a further, lighter one on the same panel does
        // not disturb the case.
        const Finding& found = job.panels[0].findings.front();
        EXPECT_EQ(found.rule, c.rule);
        EXPECT_EQ(found.attribute, c.attribute);
        EXPECT_EQ(found.value, c.value);
        EXPECT_EQ(found.limit, c.limit);
        EXPECT_EQ(found.text, c.text);
        EXPECT_EQ(finding_lines(job, false).front(), c.line);
        // An empty field appears in the JSON as null, not as "". Value and limit of the
        // empty_barcode row take this path.
        const auto or_null = [](const std::string& text) {
            return text.empty() ? std::string("null") : json(text);
        };
        std::string object;
        append_finding_json(object, found, &job.panels[0]);
        // Compared as one string, so the order of keys and the spacing are fixed too.
        EXPECT_EQ(object, "{\"severity\": \"" + std::string(severity_key(found.severity)) +
                              "\", \"rule\": \"" + std::string(rule_name(c.rule)) +
                              "\", \"panel\": 1, \"barcode\": " + c.barcode_json +
                              ", \"name\": " + c.name_json + ", \"text\": " + json(c.text) +
                              ", \"attribute\": " + or_null(c.attribute) + ", \"value\": " +
                              or_null(c.value) + ", \"limit\": " + or_null(c.limit) +
                              ", \"hint\": " + json(rule_hint(c.rule)) + "}");
    }
}

// A window shows so many lines and points to the page for the rest.
TEST(FindingText, CappedLinesPointToThePage) {
    std::string list = "<patchs><patch><plates>";
    // Each plate yields one finding, its negative height. The running number in the barcode keeps
    // shared_barcode quiet, which would add lines to the 50 expected.
    for (int i = 1; i <= 50; ++i) {
        list += plate("platenickname=\"P" + std::to_string(i) + "\" numbercode=\"B" +
                      std::to_string(i) + "\" width=\"600\" depth=\"400\" height=\"-" +
                      std::to_string(i) + "\"");
    }
    list += "</plates></patch></patchs>";
    const JobFindings job = check_list(list);
    ASSERT_EQ(finding_lines(job, false).size(), 50u);
    const std::vector<std::string> capped = finding_lines(job, false, {10, "a.html"});
    // The pointer takes one of the ten lines: nine findings are shown and 50 - 9 = 41 are left for
    // the page.
    ASSERT_EQ(capped.size(), 10u);
    EXPECT_EQ(capped[8], finding_lines(job, false)[8]);
    EXPECT_EQ(capped[9], "…还有 41 项，见 a.html");
    // With a cap equal to the number of findings, no line is given up for a pointer.
    EXPECT_EQ(finding_lines(job, false, {50, "a.html"}), finding_lines(job, false));
}

}  // namespace
}  // namespace dravel::findings
