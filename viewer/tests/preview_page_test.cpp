#include "viewer/preview_page.h"

#include <gtest/gtest.h>

#include "base/json_text.h"
#include "findings/finding_text.h"

#include <array>
#include <charconv>
#include <string>

#include "front_end/platform.h"
#include "job/preview_document.h"
#include "panels_from_text.h"
#include "viewer/panel_drawing.h"

namespace dravel::view {
namespace {

using namespace dravel::findings;  // NOLINT(google-build-using-namespace)

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PreviewPage, UserTextNeverBreaksOutOfTheMarkupOrTheScript) {
    const std::string hostile =
        "x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&lt;!--&quot;'&amp;";
    const std::string document =
        "<ProducData_ExpXML><PanelProduc Name=\"" + hostile + "\" Barcode0=\"" + hostile +
        "\"><PanelFace Index=\"0\" Barcode=\"" + hostile + "\"><VerticalDrill Name=\"" + hostile +
        "\" Pos_x=\"1\" Pos_y=\"-1\" Angle=\"0\" Size_x=\"1\" Size_y=\"1\" Depth=\"1\" "
        "/></PanelFace>"
        "</PanelProduc></ProducData_ExpXML>";
    Result<std::string> page = preview_document(document, "<file>.xml");
    ASSERT_TRUE(page.ok()) << page.error();

    // The cards travel as JSON inside a script element: no "</" or "<!" may
    // appear there, so neither the name nor the markup can end the element.
    const std::string data_start = "<script id=\"panel-data\" type=\"text/plain\">";
    const std::size_t begin = page.value().find(data_start) + data_start.size();
    const std::size_t end = page.value().find("</script>", begin);
    const std::string data = page.value().substr(begin, end - begin);
    const std::string markup = page.value().substr(0, begin) + page.value().substr(end);
    // Outside the data: the page's own two scripts and nothing else.
    EXPECT_EQ(occurrences(markup, "<script"), 2u);
    EXPECT_EQ(occurrences(markup, "</script>"), 2u);
    EXPECT_EQ(occurrences(markup, "<img"), 0u);
    EXPECT_EQ(occurrences(markup, "<file>"), 0u);
    // The finding list (the panel has no outline and no sizes) shows the name escaped.
    const std::string escaped =
        "x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&lt;!--&quot;&#39;&amp;";
    EXPECT_NE(markup.find("</a><span class=\"sev\">错误</span>"), std::string::npos);
    EXPECT_NE(markup.find(escaped), std::string::npos);
    // The cards' texts travel as they are; the page's script sets them as text.
    EXPECT_EQ(data.find("</"), std::string::npos);
    EXPECT_EQ(data.find("<!"), std::string::npos);
    const std::string name = "\"x\\u003c/script><img src=x onerror=alert(1)>\\u003c!--\\\"'&\"";
    // Without sizes the panel cannot be converted back either: skipped, a warning.
    EXPECT_NE(data.find("{\"n\":1,\"e\":4,\"w\":1,\"m\":" + name), std::string::npos) << data;
    // One card a line, then the numbers and search keys of every card.
    EXPECT_NE(data.find("}\n{\"cards\":[[1,4,1," + name.substr(0, name.size() - 1) + "\\n"),
              std::string::npos);
    EXPECT_EQ(occurrences(data, "\n"), 1u);
}

// Every place of the skeleton is filled, whatever the job leaves out: the
// legend's tolerances and words are the findings library's own.
TEST(PreviewPage, TheSkeletonIsFilledEverywhere) {
    const auto shortest = [](double value) {
        std::array<char, 32> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        return std::string(digits.data(), end);
    };
    for (const bool full : {false, true}) {
        PreviewJob job;
        job.source_name = "job.xml";
        add_card(job, 1, nullptr, "plate", {});
        if (full) {
            job.from_panel_list = true;
            job.change = "changed";
            job.job_log = {"a line"};
            job.cards[0].findings = {finding(Rule::outside_outline, "w")};
        }
        const std::string page = preview_page(job);
        EXPECT_EQ(page.find("{{"), std::string::npos) << full;
        EXPECT_NE(page.find("（其外接矩形）" + shortest(outline_tolerance) + " 以上"),
                  std::string::npos);
        EXPECT_NE(page.find("另加 " + shortest(banding_rounding) + " 的舍入"), std::string::npos);
        EXPECT_NE(page.find("<b>" + std::string(severity_word(Severity::note)) + "</b>："),
                  std::string::npos);
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n"));
        EXPECT_TRUE(page.ends_with("})();\n</script>\n</body>\n</html>\n"));
    }
}

TEST(PreviewPage, SummaryCountsAreMachineReadableAndACleanJobSaysSo) {
    const std::string clean =
        "<ProducData_ExpXML><PanelProduc Name=\"P\" Barcode0=\"B1\" W=\"600\" D=\"400\" "
        "T=\"18\"><PanelFace "
        "Index=\"0\"><OutLine>"
        "<Vertex Value=\"0 0 0\" /><Vertex Value=\"600 0 0\" /><Vertex Value=\"600 -400 0\" "
        "/></OutLine>"
        "</PanelFace></PanelProduc></ProducData_ExpXML>";
    Result<std::string> page = preview_document(clean, "clean.xml");
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_NE(page.value().find(
                  "<p id=\"summary\" data-panels=\"1\" data-skipped=\"0\" data-errors=\"0\" "
                  "data-warnings=\"0\" class=\"clean\"><span class=\"verdict\">✓ 无需检查"),
              std::string::npos);
    EXPECT_EQ(page.value().find("class=\"finding-list\""), std::string::npos);
}

TEST(PreviewPage, FindingsBeyondTheFirstScreenAreFolded) {
    PreviewJob job;
    job.source_name = "job.xml";
    for (std::size_t i = 1; i <= 20; ++i) {
        PanelCard& card = add_card(job, i, nullptr, "plate", {});
        card.findings = {finding(Rule::outside_outline, "w")};
        if (i == 20) card.findings.insert(card.findings.begin(), finding(Rule::no_outline, "e"));
    }
    const std::string page = preview_page(job);
    EXPECT_NE(
        page.find("data-panels=\"20\" data-skipped=\"0\" data-errors=\"1\" data-warnings=\"20\""),
        std::string::npos);
    // The card with an error leads, its error before its warning.
    const std::size_t list = page.find("<ol class=\"finding-list\">");
    EXPECT_NE(page.find("<li class=\"error\"><a href=\"#panel-20\">", list), std::string::npos);
    EXPECT_LT(page.find("#panel-20"), page.find("#panel-1\""));
    EXPECT_EQ(occurrences(page, "<details id=\"more-findings\"><summary>其余 9 条</summary>"), 1u);
}

// A new version of a job marks its changed and added cards by number and
// says what changed; a page without a last version stays as it was.
TEST(PreviewPage, ChangedAndAddedCardsAreMarked) {
    PreviewJob job;
    job.source_name = "job.xml";
    for (std::size_t i = 1; i <= 4; ++i) add_card(job, i, nullptr, "plate", {});
    const std::string plain = preview_page(job);
    job.cards[1].change = CardChange::changed;
    job.cards[3].change = CardChange::changed;
    job.cards[2].change = CardChange::added;
    job.change = "与上一版本相比: 修改 2 块（A2、A4），新增 1 块（A3）<b>";
    const std::string page = preview_page(job);
    EXPECT_NE(page.find("article.card[data-number=\"2\"],\narticle.card[data-number=\"4\"] {"),
              std::string::npos);
    EXPECT_NE(page.find("article.card[data-number=\"4\"] header::after { content: \"已修改\";"),
              std::string::npos);
    EXPECT_NE(page.find("article.card[data-number=\"3\"] header::after { content: \"新增\";"),
              std::string::npos);
    EXPECT_EQ(occurrences(page, "data-number=\"1\"]"), 0u);
    EXPECT_NE(
        page.find(
            "<p id=\"change\">与上一版本相比: 修改 2 块（A2、A4），新增 1 块（A3）&lt;b&gt;</p>"),
        std::string::npos);
    EXPECT_EQ(occurrences(plain, "article.card[data-number"), 0u);
    EXPECT_EQ(occurrences(plain, "id=\"change\""), 0u);
}

TEST(PreviewPage, ALargePageGoesOutInPiecesAndStopsAtTheFirstFailure) {
    // Thousands of cards with the same drawing: their data fills several
    // blocks and the page several pieces.
    std::string holes;
    for (int i = 1; i <= 20; ++i) {
        holes += "<VerticalDrill Name=\"h\" Pos_x=\"" + std::to_string(i * 25) +
                 "\" Pos_y=\"-100\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />";
    }
    const std::vector<PanelView> panels = panels_from_text(panel_with_face(holes));
    ASSERT_EQ(panels.size(), 1u);
    PreviewJob job;
    for (std::size_t i = 1; i <= 3000; ++i) add_card(job, i, &panels[0], "", {});

    std::vector<std::string> pieces;
    const auto keep = [&pieces](std::string_view piece) -> Result<void> {
        pieces.emplace_back(piece);
        return success();
    };
    ASSERT_TRUE(write_preview_page(job, keep).ok());
    ASSERT_GE(pieces.size(), 3u);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_LT(piece.size(), std::size_t{2} << 20);
        whole += piece;
    }
    EXPECT_EQ(whole, preview_page(job));
    // Every card's data is whole, wherever its block ended: one line each,
    // the same but for the number.
    const std::string data_start = "<script id=\"panel-data\" type=\"text/plain\">";
    std::size_t at = whole.find(data_start) + data_start.size();
    std::string rest;
    for (std::size_t i = 1; i <= 3000; ++i) {
        const std::size_t end = whole.find('\n', at);
        const std::string line = whole.substr(at, end - at);
        const std::string number = "{\"n\":" + std::to_string(i) + ",";
        ASSERT_TRUE(line.starts_with(number)) << i;
        if (i == 1) rest = line.substr(number.size());
        EXPECT_EQ(line.substr(number.size()), rest) << i;
        at = end + 1;
    }
    EXPECT_TRUE(whole.compare(at, 10, "{\"cards\":[") == 0);

    std::size_t calls = 0;
    const auto failing = [&calls](std::string_view) -> Result<void> {
        ++calls;
        return fail("disk full");
    };
    const Result<void> failed = write_preview_page(job, failing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "disk full");
    EXPECT_EQ(calls, 1u);
}

TEST(CardData, CarriesFactsFindingsLogAndDrawing) {
    const std::vector<PanelView> panels =
        panels_from_text(panel_with_face("<VerticalDrill Name=\"a\" Pos_x=\"-20\" Pos_y=\"-100\" "
                                         "Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
                                         "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" "
                                         "Angle=\"0\" Size_x=\"40\" Size_y=\"6\" Depth=\"8\" />"
                                         "<VerticalDrill Name=\"b\" Pos_x=\"10\" Pos_y=\"-10\" "
                                         "Angle=\"0\" Size_x=\"8\" Size_y=\"8\" Depth=\"1\" />"
                                         "<VerticalDrill Name=\"c\" Pos_x=\"x\" Pos_y=\"-10\" "
                                         "Angle=\"0\" Size_x=\"8\" Size_y=\"8\" Depth=\"1\" />"));
    ASSERT_EQ(panels.size(), 1u);
    const std::vector<LogLine> log = {{"   几何检测: 'P' 反面孔槽 X 镜像 (W−x)", true},
                                      {"   ✓ groove → 1 slot", false}};
    PreviewJob job;
    add_card(job, 7, &panels[0], "", log).findings = panel_findings(panels[0]);
    add_card(job, 8, &panels[0], "", {log[1]}).findings = panel_findings(panels[0]);
    const SharedTexts& shared = job.shared;
    std::string data;
    append_card_data(data, job, job.cards[0]);
    append_card_data(data, job, job.cards[1]);

    // The unreadable drill is an error, the one outside the outline a warning.
    EXPECT_TRUE(data.starts_with(
        "{\"n\":7,\"e\":1,\"w\":1,\"m\":\"P\",\"f\":[[1,\"Face0 VerticalDrill 'c'"))
        << data;
    EXPECT_NE(data.find("],[0,\"Face0 VerticalDrill 'a' \\u4f4d\\u4e8e (-20, -100)"),
              std::string::npos)
        << data;
    // The note is marked as one; the second card shares the line it repeats.
    EXPECT_NE(data.find("\"l\":[[0],1],\"z\":[\"\",\"\",\"600\",\"400\",\"18\",\"\",\"\\u2014\"]"),
              std::string::npos);
    EXPECT_NE(data.find("{\"n\":8,\"e\":1,\"w\":1,\"m\":\"P\""), std::string::npos);
    EXPECT_NE(data.find("\"l\":[1],\"z\""), std::string::npos);
    EXPECT_EQ(shared.lines, (std::vector<std::string>{log[0].text, log[1].text}));
    // Counts include the unreadable drill, which is not drawn.
    EXPECT_NE(data.find("\"l\":\"Face0\",\"b\":\"B\",\"k\":[3,0,1,0]"), std::string::npos);
    EXPECT_NE(data.find("\"o\":[\"M0,0 0,400 600,400 600,0Z\",4]"), std::string::npos);
    // Kind, outside, hover text's shape and values, geometry in SVG's axes.
    EXPECT_NE(data.find("[0,1,0,[\"a\",\"-20\",\"-100\",\"0\",\"5\",\"5\",\"1\"],-20,100,2.5]"),
              std::string::npos);
    EXPECT_NE(data.find("[2,0,1,[\"s\",\"300\",\"-200\",\"0\",\"40\",\"6\",\"8\"],280,203,320,203,"
                        "320,197,280,197]"),
              std::string::npos);
    EXPECT_NE(data.find("[0,0,0,[\"b\","), std::string::npos);
    EXPECT_EQ(data.find("[\"c\","), std::string::npos);
    ASSERT_EQ(shared.shapes.shapes.size(), 2u);
    const std::vector<std::string> drill = {"VerticalDrill", "Name",   "Pos_x",  "Pos_y",
                                            "Angle",         "Size_x", "Size_y", "Depth"};
    EXPECT_EQ(shared.shapes.shapes[0], drill);
    EXPECT_EQ(shared.shapes.shapes[1][0], "Slot");

    PanelCard& skipped = add_card(job, 9, nullptr, "零宽板", {});
    skipped.findings = {finding(Rule::no_outline, "skipped")};
    data.clear();
    append_card_data(data, job, skipped);
    // A card's finding reads as every program's: what is wrong, then what to do.
    std::string line;
    append_json_string(line, "skipped → 在设计软件中给这块板画出轮廓后重新导出");
    EXPECT_EQ(data,
              "{\"n\":9,\"e\":1,\"w\":0,\"m\":\"\\u96f6\\u5bbd\\u677f\",\"f\":[[1," + line + "]]}");
}

TEST(DrawingData, EdgesAlongTheOutlineAreRunsOfItsVertices) {
    auto edges = [](const std::string& vertices) {
        const std::vector<PanelView> panels =
            panels_from_text(panel_with_face("<PLOutLine>" + vertices + "</PLOutLine>"));
        TitleShapes shapes;
        std::string data;
        JsonWriter json(data);
        if (!panels.empty()) write_drawing_data(json, panels[0], shapes);
        const std::size_t begin = data.find("\"p\":");
        return begin == std::string::npos ? data : data.substr(begin);  // the face's last member
    };
    // LineType 0, 0, 1, 0: type 0 runs from vertex 0 over 2 edges and from
    // vertex 3 over 1 (back to vertex 0), type 1 from vertex 2 over 1.
    EXPECT_EQ(
        edges(
            "<Vertex LineType=\"0\" Value=\"0 0 0\" /><Vertex LineType=\"0\" Value=\"0 -400 0\" />"
            "<Vertex LineType=\"1\" Value=\"600 -400 0\" /><Vertex LineType=\"0\" Value=\"600 0 "
            "0\" />"),
        "\"p\":[[0,[[0,2],[3,1]],3],[1,[[2,1]],1]]}]}");
    // Other vertices than the outline's: the path itself.
    EXPECT_EQ(
        edges(
            "<Vertex LineType=\"0\" Value=\"0 0 0\" /><Vertex LineType=\"0\" Value=\"0 -400 0\" />"
            "<Vertex LineType=\"x\" Value=\"600 -400 0\" /><Vertex LineType=\"0\" Value=\"600 -1 "
            "0\" />"),
        "\"p\":[[0,\"M0,0 0,400 600,400 M600,1 0,0\",3],[2,\"M600,400 600,1\",1]]}]}");
}

// Every number of the drawing data outside its strings, and every path.
std::string unplain_numbers(const std::string& data) {
    std::string wrong;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '"') {
            if (std::string_view("0123456789.-,[]{}:").find(data[i]) == std::string_view::npos)
                wrong += data[i];
            continue;
        }
        std::size_t end = i + 1;
        while (data[end] != '"') end += data[end] == '\\' ? 2 : 1;
        const std::string text = data.substr(i + 1, end - i - 1);
        if (text.starts_with("M") &&
            text.find_first_not_of("0123456789.-, MZ") != std::string::npos)
            wrong += text;
        i = end;
    }
    return wrong;
}

TEST(DrawingData, ExtremeAndUnreadableValuesStillGivePlainNumbers) {
    // NaN, infinities, exponents or a locale's decimal comma in a geometry
    // attribute make the browser reject the element with a console error.
    auto bytes = platform::read_file(VIEWER_TEST_DATA_DIR "/wild.Sontrak.xml");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const std::vector<PanelView> panels = panels_from_text(std::string(bytes.value().view()));
    ASSERT_EQ(panels.size(), 3u);
    std::size_t paths = 0;
    for (const PanelView& panel : panels) {
        TitleShapes shapes;
        std::string data;
        JsonWriter json(data);
        write_drawing_data(json, panel, shapes);
        paths += occurrences(data, "\"M");
        EXPECT_EQ(unplain_numbers(data), "") << data;
    }
    EXPECT_GE(paths, 4u);
}

}  // namespace
}  // namespace dravel::view
