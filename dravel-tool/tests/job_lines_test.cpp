/*
 * Checks how findings turn into printed lines, a one-line summary and JSON strings. One job is
 * filled by hand, and the plain lines, the verbose lines and the summary are all taken from it, so
 * their expectations must be changed together.
 */
#include "tool/job_lines.h"

#include <gtest/gtest.h>

namespace dravel::tool {
namespace {

using findings::finding;
using findings::JobFindings;
using findings::PanelFindings;
using findings::Rule;

PanelFindings panel(std::uint64_t number, std::string barcode, std::string name,
                    std::vector<findings::Finding> found) {
    PanelFindings p;
    p.number = number;
    p.barcode = std::move(barcode);
    p.name = std::move(name);
    p.findings = std::move(found);
    return p;
}

TEST(JobLines, EqualFindingsGroupedErrorsFirstNotesOnlyWhenVerbose) {
    JobFindings job;
    job.job.push_back(finding(Rule::missing_barcode, "条码 Z9 没有对应的板件"));
    // All seven panels carry exactly this text, so their findings fold into one line that names
    // five panels and then gives the total of 7.
    const std::string shared = "条码 Barcode0 'B8' 用于 7 块板件";
    for (std::uint64_t n = 1; n <= 7; ++n) {
        job.panels.push_back(
            panel(n, "B8", "板" + std::to_string(n), {finding(Rule::shared_barcode, shared)}));
    }
    // Added last, yet its error must come out first; its note appears only in the verbose list.
    job.panels.push_back(panel(8, "C1", "底板",
                               {finding(Rule::zero_thickness, "厚度 T 为 0"),
                                finding(Rule::mirrored, "反面孔槽 X 镜像 (W−x)")}));
    const std::vector<std::string> expected = {
        "错误: #8 [C1] 底板: 厚度 T 为 0 → 在设计软件中设置这块板的厚度后重新导出",
        "警告: 条码 Z9 没有对应的板件 → 检查条码是否输错，或是否选错了文件",
        "警告: " + shared +
            ": #1 [B8] 板1、#2 [B8] 板2、#3 [B8] 板3、#4 [B8] 板4、#5 [B8] 板5 等 7 块 → "
            "在设计软件中给每块板设置各自的条码后重新导出",
    };
    EXPECT_EQ(finding_lines(job, false), expected);
    std::vector<std::string> verbose = expected;
    verbose.emplace_back("说明: #8 [C1] 底板: 反面孔槽 X 镜像 (W−x)");
    EXPECT_EQ(finding_lines(job, true), verbose);
    // Counts findings, not lines: 1 for the job plus 7 for the panels makes 8, although they print
    // as two lines. The error and the note are not counted.
    EXPECT_EQ(warning_summary(job),
              "需检查 8 项：条码没有对应的板件 1 项、共用条码 7 项，可用 sontrak-view 查看");
}

TEST(JobLines, JsonStringsEscaped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"A \"q\" <x> & y", R"("A \"q\" <x> & y")"},
        {"a\\b", R"("a\\b")"},
        {std::string_view("\n\r\t\x01\x1f", 5), R"("\n\u000d\u0009\u0001\u001f")"},
        // Plain ASCII, valid whatever the bytes: a name that is not UTF-8 too.
        {"左侧板", R"("\u5de6\u4fa7\u677f")"},
        {"a\xff"
         "b",
         R"("a\ufffdb")"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(json_string(text), expected);
}

}  // namespace
}  // namespace dravel::tool
