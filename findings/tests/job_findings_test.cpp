#include "findings/job_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravel/convert_document.h"
#include "panels_from_text.h"

namespace dravel::findings {
namespace {

TEST(Findings, OneSeverityPerRule) {
    const struct {
        Rule rule;
        Severity severity;
        const char* name;
    } table[] = {
        {Rule::unusable_number, Severity::error, "unusable_number"},
        {Rule::zero_thickness, Severity::error, "zero_thickness"},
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
    std::vector<std::string> lines;
    for (const Finding& found : job.job) lines.push_back("job " + found.text);
    for (const PanelFindings& panel : job.panels) {
        for (const Finding& found : panel.findings) {
            lines.push_back(panel.barcode + " " + panel.name + " " + found.text);
        }
    }
    return lines;
}

// Converts a job and gathers its findings as the programs do: each panel's
// own part worked out on the converting threads and no document made, or,
// with `prepare` false, all of it as the panels' reports come, beside the
// document.
JobFindings gather(const std::string& list, const BarcodeList* barcodes, bool prepare) {
    JobChecker checker;
    JobFindings job;
    const DocumentSink discard = [](std::string_view) { return success(); };
    auto end = convert_with_report(
        list, Direction::by_content, barcodes, prepare ? DocumentSink{} : discard,
        [&](const ReportEvent& event) -> Result<void> {
            if (const auto* start = std::get_if<ReportStart>(&event)) return checker.start(*start);
            if (const auto* panel = std::get_if<PanelReport>(&event)) {
                checker.panel(*panel);
            } else {
                job = checker.finish(std::get<ReportEnd>(event));
            }
            return success();
        },
        prepare ? 4 : 1, prepare ? checker.preparation() : PanelPreparation{});
    EXPECT_TRUE(end.ok()) << end.error();
    return job;
}

// The findings of a job, which must not depend on where each panel's own
// part was worked out, nor on whether the document is made.
JobFindings check_list(const std::string& list, const BarcodeList* barcodes = nullptr) {
    JobFindings prepared = gather(list, barcodes, true);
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
    const BarcodeList barcodes = {"BC1", "BC2", "idx-3", "BC5", "BC9"};
    const JobFindings job = check_list(list, &barcodes);

    ASSERT_EQ(job.job.size(), 1u);
    EXPECT_EQ(job.job[0].rule, Rule::missing_barcode);
    EXPECT_EQ(job.job[0].text, "条码 BC9 没有对应的板件");
    ASSERT_EQ(job.panels.size(), 5u);
    EXPECT_EQ(texts(job.panels[0]),
              std::vector<std::string>{"shared_barcode: 条码 Barcode0 'BC1' 用于 2 块板件"});
    EXPECT_EQ(texts(job.panels[1]),
              std::vector<std::string>{
                  "skipped_panel: 尺寸为 0，未转换：深度 depth 为 0（缺失或无法读取也按 0 计）"});
    EXPECT_TRUE(job.panels[1].skipped);
    // No height: thickness 0, an error ahead of the warning.
    EXPECT_EQ(texts(job.panels[2]),
              (std::vector<std::string>{"zero_thickness: 厚度 T 为 0",
                                        "shared_barcode: 条码 Barcode0 'BC1' 用于 2 块板件"}));
    EXPECT_EQ(texts(job.panels[3]), std::vector<std::string>{"empty_barcode: 没有条码 Barcode0"});
    EXPECT_EQ(job.panels[3].barcode, "idx-3");
    EXPECT_EQ(texts(job.panels[4]),
              std::vector<std::string>{"turned_over: 垂直孔全在反面，整板翻面（层板：X 镜像）"});
    EXPECT_EQ(panel_label(job.panels[4]), "#5 [BC5] E");

    EXPECT_EQ(job.counts.panels, 5u);
    EXPECT_EQ(job.counts.skipped, 1u);
    EXPECT_EQ(job.counts.errors, 1u);
    EXPECT_EQ(job.counts.warnings, 5u);
    EXPECT_EQ(job.counts.notes, 1u);
}

TEST(JobChecker, AJobThatConvertsNothingIsAnError) {
    const JobFindings job = check_list("<patchs>" + plate("width=\"0\" depth=\"0\"") +
                                       plate("platenickname=\"P\" depth=\"5\"") + "</patchs>");
    ASSERT_EQ(job.job.size(), 1u);
    EXPECT_EQ(job.job[0].rule, Rule::nothing_converted);
    EXPECT_EQ(job.job[0].text, "没有转换出任何板件（共 2 块，全部跳过）");
    EXPECT_EQ(texts(job.panels[0]),
              std::vector<std::string>{"skipped_panel: 尺寸为 0，未转换：宽度 width 和深度 depth "
                                       "都为 0（缺失或无法读取也按 0 计）"});
    EXPECT_EQ(panel_label(job.panels[0]), "#1 [idx-0] 板件1");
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
    EXPECT_EQ(texts(job.panels[0]),
              (std::vector<std::string>{
                  "unusable_number: 数值无效（缺失、无法读取或不是有限数）: 缺少 T",
                  "skipped_panel: 尺寸为 0，未转换：宽度 W 为 0（缺失或无法读取也按 0 计）"}));
}

}  // namespace
}  // namespace dravel::findings
