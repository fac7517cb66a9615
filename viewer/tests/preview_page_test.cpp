#include "preview_page.h"

#include <gtest/gtest.h>

#include <string>

#include "main/platform.h"
#include "panel_drawing.h"
#include "panels_from_text.h"

namespace dravel::view {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PreviewPage, UserTextNeverBreaksOutOfTheMarkupOrTheScript) {
    const std::string hostile = "x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&quot;'&amp;";
    const std::vector<PanelView> panels = panels_from_text(
        "<ProducData_ExpXML><PanelProduc Name=\"" + hostile + "\" Barcode0=\"" + hostile +
        "\"><PanelFace Index=\"0\" Barcode=\"" + hostile + "\"><VerticalDrill Name=\"" + hostile +
        "\" Pos_x=\"1\" Pos_y=\"-1\" Angle=\"0\" Size_x=\"1\" Size_y=\"1\" Depth=\"1\" /></PanelFace>"
        "</PanelProduc></ProducData_ExpXML>");
    ASSERT_EQ(panels.size(), 1u);
    const std::string page = preview_page("<file>.xml", panels);

    // The page's own two scripts and nothing else.
    EXPECT_EQ(occurrences(page, "<script"), 2u);
    EXPECT_EQ(occurrences(page, "</script>"), 2u);
    EXPECT_EQ(occurrences(page, "<img"), 0u);
    EXPECT_EQ(occurrences(page, "<file>"), 0u);
    // The flagged-panel table (the panel has no outline) shows the name escaped.
    EXPECT_NE(page.find("x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;"), std::string::npos);
    // The panel's HTML travels as JSON inside a script element: no "<" may
    // appear there, so neither the name nor the markup can close the element.
    const std::string data_start = "<script id=\"panel-data\" type=\"application/json\">";
    const std::size_t begin = page.find(data_start) + data_start.size();
    const std::string data = page.substr(begin, page.find("</script>", begin) - begin);
    EXPECT_EQ(data.find('<'), std::string::npos);
    EXPECT_NE(data.find("x&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;"), std::string::npos);
}

TEST(PanelHtml, HeaderCarriesTheFactsCountsAndFindings) {
    const std::vector<PanelView> panels = panels_from_text(panel_with_face(
        "<VerticalDrill Name=\"a\" Pos_x=\"-20\" Pos_y=\"-100\" Angle=\"0\" Size_x=\"5\" Size_y=\"5\" Depth=\"1\" />"
        "<Slot Name=\"s\" Pos_x=\"300\" Pos_y=\"-200\" Angle=\"0\" Size_x=\"40\" Size_y=\"6\" Depth=\"8\" />"));
    ASSERT_EQ(panels.size(), 1u);
    const std::string html = panel_html(panels[0], {"finding"});
    EXPECT_NE(html.find("<section class=\"panel flagged\" id=\"panel-1\">"), std::string::npos);
    EXPECT_NE(html.find("<dd>600 × 400 × 18</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dt>Face0</dt><dd>Barcode B: 1 VerticalDrill, 0 HorizontalDrill, 1 Slot, 0 PLInnerLine"),
              std::string::npos);
    EXPECT_NE(html.find("<li>finding</li>"), std::string::npos);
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
                if (value.starts_with("translate(") && value.ends_with(")")) value = value.substr(10, value.size() - 11);
                EXPECT_EQ(value.find_first_not_of("0123456789.-, MLZ"), std::string::npos) << attribute << value;
            }
        }
    }
}

}  // namespace
}  // namespace dravel::view
