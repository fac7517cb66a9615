#include "preview_document.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel::view {
namespace {

std::string plate(const std::string& name, const std::string& width, const std::string& holes) {
    return "<plate platenickname=\"" + name + "\" numbercode=\"" + name + width + "\" width=\"" +
           width +
           "\" depth=\"400\" height=\"18\"><points>"
           "<point startpoint=\"(0,0,0)\" endpoint=\"(600,0,0)\" radius=\"0\" arcdirection=\"3\"/>"
           "<point startpoint=\"(600,0,0)\" endpoint=\"(600,400,0)\" radius=\"0\" "
           "arcdirection=\"3\"/>"
           "<point startpoint=\"(600,400,0)\" endpoint=\"(0,400,0)\" radius=\"0\" "
           "arcdirection=\"3\"/>"
           "<point startpoint=\"(0,400,0)\" endpoint=\"(0,0,0)\" radius=\"0\" "
           "arcdirection=\"3\"/></points>"
           "<holes>" +
           holes + "</holes></plate>";
}

const std::string front_hole =
    "<hole point=\"(100,100,0)\" diameter=\"5\" depth=\"12\" direction=\"1\" positionside=\"0\" "
    "drilldirection=\"(0,0,1)\"/>";
const std::string back_hole =
    "<hole point=\"(200,100,18)\" diameter=\"5\" depth=\"12\" direction=\"1\" positionside=\"1\" "
    "drilldirection=\"(0,0,-1)\"/>";

TEST(ReadJob, APanelListIsConvertedAndEachPlateKeepsItsLinesAndItsSkipReason) {
    // Two plates called A: the first is skipped, the second converts with
    // machining on both faces. The size rule tells which A the warning means.
    const std::string list = "<?xml version=\"1.0\"?><patchs><patch><plates>" +
                             plate("A", "0", front_hole) +
                             plate("A", "600", front_hole + back_hole) + plate("B", "600", "") +
                             "</plates></patch></patchs>";
    Result<PreviewJob> read = read_job(list, "list.xml");
    ASSERT_TRUE(read.ok()) << read.error();
    const PreviewJob& job = read.value();
    EXPECT_TRUE(job.from_panel_list);
    EXPECT_EQ(job.job_log,
              (std::vector<std::string>{"找到 3 块板件，开始转换...", "转换完成: 成功 2/3 块"}));
    ASSERT_EQ(job.cards.size(), 3u);

    const PanelCard& skipped = job.cards[0];
    EXPECT_EQ(skipped.number, 1u);
    EXPECT_FALSE(skipped.panel.has_value());
    EXPECT_EQ(skipped.plate_name, "A");
    ASSERT_EQ(skipped.findings.size(), 1u);
    EXPECT_EQ(skipped.findings[0].severity, Severity::warning);
    EXPECT_EQ(skipped.findings[0].text,
              "尺寸为 0，未转换：宽度 width 为 0（缺失或无法读取也按 0 计）");
    EXPECT_TRUE(skipped.log.empty());

    const PanelCard& both_faces = job.cards[1];
    ASSERT_TRUE(both_faces.panel.has_value());
    EXPECT_EQ(both_faces.panel->number, 2u);
    EXPECT_EQ(both_faces.panel->barcode0, "A600");
    EXPECT_EQ(both_faces.panel->faces.size(), 2u);
    EXPECT_TRUE(both_faces.findings.empty());  // banded or not, converted output is clean
    // Double-sided machining and mirroring are notes; the outline's
    // orientation is a plain line.
    ASSERT_EQ(both_faces.log.size(), 3u);
    EXPECT_NE(both_faces.log[0].text.find("双面垂直孔"), std::string::npos);
    EXPECT_NE(both_faces.log[1].text.find("顺时针"), std::string::npos);
    EXPECT_NE(both_faces.log[2].text.find("X 镜像"), std::string::npos);
    EXPECT_TRUE(both_faces.log[0].note);
    EXPECT_FALSE(both_faces.log[1].note);
    EXPECT_TRUE(both_faces.log[2].note);

    ASSERT_TRUE(job.cards[2].panel.has_value());
    EXPECT_EQ(job.cards[2].panel->name, "B");
    ASSERT_EQ(job.cards[2].log.size(), 1u);
    EXPECT_NE(job.cards[2].log[0].text.find("顺时针"), std::string::npos);
}

TEST(ReadJob, ErrorsAreThoseOfTheConverter) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"<patchs><patch/></patchs>", "未找到任何板件 (<plate>) 数据"},
        {"<ProducData_ExpXML Version=\"2\"></ProducData_ExpXML>",
         "未找到任何板件 (<PanelProduc>) 数据"},
        {"<patchs>", "XML 解析失败: the root node was opened but never closed"},
        // Neither plates nor panels: a panel list without plates, as dravel says.
        {"<a><b/></a>", "未找到任何板件 (<plate>) 数据"},
    };
    for (const Case& c : cases) {
        Result<PreviewJob> job = read_job(c.bytes, "x.xml");
        ASSERT_FALSE(job.ok()) << c.bytes;
        EXPECT_EQ(job.error(), c.error);
    }
}

}  // namespace
}  // namespace dravel::view
