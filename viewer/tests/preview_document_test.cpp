/*
 * Builds panel lists as XML text, reads them as jobs and checks both the job's fields and the JSON
 * text made for each card. That text refers to log lines by their position in a list the job
 * shares between cards, so a card's lines can only be recovered together with its job. Two further
 * tables fix the error texts for unusable input and the exit status for the listed kinds of
 * failure.
 */
#include "job/preview_document.h"

#include <gtest/gtest.h>

#include <string>

#include "exit_status.h"

namespace dravel::view {
namespace {

using namespace dravel::findings;  // NOLINT(google-build-using-namespace)

// The contour is 600 by 400 whatever width says, so a width of "0" gives a plate without size but
// with an intact outline. The numbercode joins name and width, which tells plates of one name
// apart: "A" and "600" give "A600". The arguments go into the XML unescaped.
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
// Starts at z 18, the plate's height, and drills towards z 0, so it machines the face opposite to
// front_hole.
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
    // The job below is a reference into this result, which must therefore outlive it.
    Result<PreviewJob> read = read_job(list, "list.xml");
    ASSERT_TRUE(read.ok()) << read.error();
    const PreviewJob& job = read.value();
    EXPECT_TRUE(job.from_panel_list);
    EXPECT_EQ(job.job_log,
              (std::vector<std::string>{"找到 3 块板件，开始转换...", "转换完成: 成功 2/3 块"}));
    // A skipped plate keeps its card, so there are three cards although only two plates were
    // converted.
    ASSERT_EQ(job.cards.size(), 3u);
    const auto data = [&job](std::size_t card) {
        std::string text;
        append_card_data(text, job, job.cards[card]);
        return text;
    };
    // The conversion's lines of a card, from its positions in the shared
    // lines; a note ([position]) marked "[note]".
    const auto lines = [&job, &data](std::size_t card) {
        std::vector<std::string> texts;
        const std::string text = data(card);
        // The bracket is part of the search because a face's label is also written under "l", as
        // in "l":"Face0". A card without log lines has no such array and gives an empty list.
        const std::size_t begin = text.find("\"l\":[");
        if (begin == std::string::npos) return texts;
        std::size_t at = begin + 5;
        // For [[0],1] the first pass steps over the inner bracket, reads 0, then skips the closing
        // bracket and the comma. The second pass reads 1 and stops at the outer bracket. The
        // checked at() throws if the array never closes, which fails the test.
        while (text.at(at) != ']') {
            const bool note = text[at] == '[';
            if (note) ++at;
            std::size_t digits = 0;
            // Parsing stops at the first character that is not a digit, and digits receives the
            // length of the number.
            const std::size_t line = std::stoul(text.substr(at), &digits);
            at += digits + (note ? 1 : 0);
            texts.push_back((note ? "[note]" : "") + job.shared.lines.at(line));
            if (text[at] == ',') ++at;
        }
        return texts;
    };

    const PanelCard& skipped = job.cards[0];
    EXPECT_EQ(skipped.number, 1u);
    EXPECT_EQ(skipped.name(), "A");
    ASSERT_EQ(skipped.findings.size(), 1u);
    EXPECT_EQ(skipped.findings[0].severity, Severity::warning);
    EXPECT_EQ(skipped.findings[0].text,
              "尺寸为 0，未转换：宽度 width 为 0（缺失或无法读取也按 0 计）");
    // No panel: neither facts nor a drawing, and no lines.
    EXPECT_EQ(data(0).find("\"z\""), std::string::npos);
    EXPECT_EQ(data(0).find("\"d\""), std::string::npos);
    EXPECT_TRUE(lines(0).empty());
    EXPECT_EQ(skipped.notes, 0u);

    const PanelCard& both_faces = job.cards[1];
    EXPECT_EQ(both_faces.number, 2u);
    // The key starts with the name and the code, each ended by a line break.
    EXPECT_TRUE(both_faces.search_key.starts_with("A\nA600\n")) << both_faces.search_key;
    EXPECT_NE(data(1).find("\"z\":[\"A600\","), std::string::npos) << data(1);
    EXPECT_NE(data(1).find("\"l\":\"Face0\""), std::string::npos);
    EXPECT_NE(data(1).find("\"l\":\"Face5\""), std::string::npos);
    EXPECT_TRUE(both_faces.findings.empty());  // banded or not, converted output is clean
    // Double-sided machining and mirroring are notes; the outline's
    // orientation is a plain line.
    const std::vector<std::string> both_lines = lines(1);
    ASSERT_EQ(both_lines.size(), 3u);
    EXPECT_TRUE(both_lines[0].starts_with("[note]"));
    EXPECT_NE(both_lines[0].find("双面垂直孔"), std::string::npos);
    EXPECT_NE(both_lines[1].find("顺时针"), std::string::npos);
    EXPECT_FALSE(both_lines[1].starts_with("[note]"));
    EXPECT_TRUE(both_lines[2].starts_with("[note]"));
    EXPECT_NE(both_lines[2].find("X 镜像"), std::string::npos);
    // Counts the first and third of the three lines, not the plain one between them.
    EXPECT_EQ(both_faces.notes, 2u);

    EXPECT_EQ(job.cards[2].name(), "B");
    EXPECT_NE(data(2).find("\"z\":"), std::string::npos);
    const std::vector<std::string> b_lines = lines(2);
    // Plate B has no holes, so only the line about its outline remains.
    ASSERT_EQ(b_lines.size(), 1u);
    EXPECT_NE(b_lines[0].find("顺时针"), std::string::npos);
}

TEST(ReadJob, ErrorsAreThoseOfTheConverter) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    // The wording depends on the input: an empty ProducData_ExpXML misses PanelProduc, while other
    // roots miss plate. XML that does not parse gives the parser's own message after a fixed
    // prefix.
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

// sontrak-view ends a usage error with 2, as dravel-tool does, and every
// other failure with 1.
TEST(ExitStatus, AUsageErrorIsTwoAndEveryOtherFailureOne) {
    // A kind missing from this table is not checked, so a new ErrorKind needs a row here.
    const struct {
        ErrorKind kind;
        int status;
    } cases[] = {
        {ErrorKind::unspecified, 1},
        {ErrorKind::decoding, 1},
        {ErrorKind::xml, 1},
        {ErrorKind::no_panels, 1},
        {ErrorKind::nothing_selected, 1},
        {ErrorKind::input_output, 1},
        {ErrorKind::out_of_memory, 1},
        {ErrorKind::usage, 2},
        {ErrorKind::refused, 1},
        {ErrorKind::findings, 1},
        {ErrorKind::wrong_direction, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exit_status::of_failure(c.kind), c.status) << static_cast<int>(c.kind);
}

}  // namespace
}  // namespace dravel::view
