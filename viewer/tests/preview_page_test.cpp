#include "preview_page.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace dravel::view
