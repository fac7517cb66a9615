#include "preview_page.h"

#include <gtest/gtest.h>

#include <string>

#include "main/platform.h"
#include "panel_drawing.h"
#include "panels_from_text.h"
#include "preview_document.h"

namespace dravel::view {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PreviewPage, UserTextNeverBreaksOutOfTheMarkupOrTheScript) {
    const std::string hostile = "x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&lt;!--&quot;'&amp;";
    const std::string document =
        "<ProducData_ExpXML><PanelProduc Name=\"" + hostile + "\" Barcode0=\"" + hostile +
        "\"><PanelFace Index=\"0\" Barcode=\"" + hostile + "\"><VerticalDrill Name=\"" + hostile +
        "\" Pos_x=\"1\" Pos_y=\"-1\" Angle=\"0\" Size_x=\"1\" Size_y=\"1\" Depth=\"1\" /></PanelFace>"
        "</PanelProduc></ProducData_ExpXML>";
    Result<std::string> page = preview_document(document, "<file>.xml");
    ASSERT_TRUE(page.ok()) << page.error();

    // The cards travel as JSON inside a script element: no "</" or "<!" may
    // appear there, so neither the name nor the markup can end the element.
    const std::string data_start = "<script id=\"panel-data\" type=\"application/json\">";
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
    const std::string escaped = "x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&lt;!--&quot;&#39;&amp;";
    EXPECT_NE(markup.find("</a><span class=\"sev\">错误</span>"), std::string::npos);
    EXPECT_NE(markup.find(escaped), std::string::npos);
    EXPECT_EQ(data.find("</"), std::string::npos);
    EXPECT_EQ(data.find("<!"), std::string::npos);
    EXPECT_NE(data.find(escaped), std::string::npos);
}

TEST(PreviewPage, SummaryCountsAreMachineReadableAndACleanJobSaysSo) {
    const std::string clean =
        "<ProducData_ExpXML><PanelProduc Name=\"P\" W=\"600\" D=\"400\" T=\"18\"><PanelFace Index=\"0\"><OutLine>"
        "<Vertex Value=\"0 0 0\" /><Vertex Value=\"600 0 0\" /><Vertex Value=\"600 -400 0\" /></OutLine>"
        "</PanelFace></PanelProduc></ProducData_ExpXML>";
    Result<std::string> page = preview_document(clean, "clean.xml");
    ASSERT_TRUE(page.ok()) << page.error();
    EXPECT_NE(page.value().find("<p id=\"summary\" data-panels=\"1\" data-skipped=\"0\" data-errors=\"0\" "
                                "data-warnings=\"0\" class=\"clean\"><span class=\"verdict\">✓ 无需检查"),
              std::string::npos);
    EXPECT_EQ(page.value().find("class=\"finding-list\""), std::string::npos);
}

TEST(PreviewPage, FindingsBeyondTheFirstScreenAreFolded) {
    PreviewJob job;
    job.source_name = "job.xml";
    for (std::size_t i = 1; i <= 20; ++i) {
        PanelCard card;
        card.number = i;
        card.plate_name = "plate";
        card.findings = {{Severity::warning, "w"}};
        if (i == 20) card.findings.insert(card.findings.begin(), {Severity::error, "e"});
        job.cards.push_back(std::move(card));
    }
    const std::string page = preview_page(job);
    EXPECT_NE(page.find("data-panels=\"0\" data-skipped=\"20\" data-errors=\"1\" data-warnings=\"20\""),
              std::string::npos);
    // The card with an error leads, its error before its warning.
    const std::size_t list = page.find("<ol class=\"finding-list\">");
    EXPECT_NE(page.find("<li class=\"error\"><a href=\"#panel-20\">", list), std::string::npos);
    EXPECT_LT(page.find("#panel-20"), page.find("#panel-1\""));
    EXPECT_EQ(occurrences(page, "<details id=\"more-findings\"><summary>其余 9 条</summary>"), 1u);
}

TEST(CardHtml, CarriesFactsFindingsLogAndDrawing) {
    const std::vector<PanelView> panels = panels_from_text(panel_with_face(
        "<VerticalDrill Name=\"a\" Pos_x=\"-20\" Pos_y=\"-100\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
        "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"0\" Size_x=\"40\" Size_y=\"6\" Depth=\"8\" />"));
    ASSERT_EQ(panels.size(), 1u);
    PanelCard card;
    card.number = 7;
    card.panel = panels[0];
    card.findings = panel_findings(panels[0]);
    card.log = {"   几何检测: 'P' 反面孔槽 X 镜像 (W−x)", "   ✓ groove → 1 slot"};
    const std::string html = card_html(card);
    EXPECT_NE(html.find("<article class=\"card has-warning\" id=\"panel-7\" data-number=\"7\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"badge warning\">警告 1</span><span class=\"badge note\">提示 1</span>"),
              std::string::npos);
    EXPECT_NE(html.find("<dd>600 × 400 × 18</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dt>Face0</dt><dd>条码 B：1 VerticalDrill、0 HorizontalDrill、1 Slot、0 PLInnerLine"),
              std::string::npos);
    EXPECT_NE(html.find("<li class=\"warning\">Face0 VerticalDrill &#39;a&#39; 位于 (-20, -100)"), std::string::npos);
    EXPECT_NE(html.find("<li class=\"note\">   几何检测"), std::string::npos);
    EXPECT_NE(html.find("<li>   ✓ groove → 1 slot</li>"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<svg class=\"panel-drawing\""), 1u);
    EXPECT_EQ(occurrences(html, "<circle class=\"vertical-drill outside\""), 1u);
    EXPECT_EQ(occurrences(html, "<polygon class=\"slot\""), 1u);
    EXPECT_EQ(occurrences(html, "<title>"), occurrences(html, "</title>"));
}

TEST(PanelSvg, ExtremeAndUnreadableValuesStillGivePlainNumbers) {
    // NaN, infinities, exponents or a locale's decimal comma in a geometry
    // attribute make the browser reject the element with a console error.
    Result<std::string> bytes = platform::read_file(VIEWER_TEST_DATA_DIR "/wild.Sontrak.xml");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const std::vector<PanelView> panels = panels_from_text(bytes.value());
    ASSERT_EQ(panels.size(), 3u);
    const char* const geometry[] = {" x=\"", " y=\"", " x1=\"", " y1=\"", " x2=\"", " y2=\"", " cx=\"",
                                    " cy=\"", " r=\"", " points=\"", " d=\"", " viewBox=\"",
                                    " transform=\"", " font-size=\""};
    for (const PanelView& panel : panels) {
        const std::string svg = panel_svg(panel);
        for (const char* attribute : geometry) {
            for (std::size_t at = svg.find(attribute); at != std::string::npos; at = svg.find(attribute, at + 1)) {
                const std::size_t begin = at + std::string_view(attribute).size();
                std::string value = svg.substr(begin, svg.find('"', begin) - begin);
                for (std::string_view function : {"translate(", "scale("}) {
                    if (value.starts_with(function) && value.ends_with(")")) {
                        value = value.substr(function.size(), value.size() - function.size() - 1);
                    }
                }
                EXPECT_EQ(value.find_first_not_of("0123456789.-, MLZ"), std::string::npos) << attribute << value;
            }
        }
    }
}

}  // namespace
}  // namespace dravel::view
