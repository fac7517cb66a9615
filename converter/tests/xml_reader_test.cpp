#include "util/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dravel::xml {
namespace {

Document parsed(std::string_view text) {
    Result<Document> result = parse_document(text);
    EXPECT_TRUE(result.ok()) << "input: " << text << "\nerror: " << (result.ok() ? "" : result.error());
    if (!result.ok()) return Document{};
    return std::move(result).value();
}

std::string error_of(std::string_view text) {
    Result<Document> result = parse_document(text);
    return result.ok() ? std::string("<parsed>") : result.error();
}

TEST(XmlReader, BuildsTheElementTreeInDocumentOrder) {
    const Document doc = parsed(
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
        "<!-- header -->\n"
        "<patchs><patch><plates><plate a=\"1\"/><p:plate xmlns:p=\"urn:p\"><x/></p:plate></plates>"
        "<bigplates></bigplates></patch></patchs>\n"
        "<?pi some data?>\n");
    ASSERT_EQ(doc.elements.size(), 7u);
    const std::vector<std::string_view> names = {"patchs", "patch", "plates", "plate",
                                                 "plate", "x", "bigplates"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(doc.elements[i].local_name, names[i]);
    const Element& root = doc.elements[0];
    EXPECT_EQ(root.parent, no_element);
    EXPECT_EQ(root.end, 7u);
    const Element& patch = doc.elements[1];
    EXPECT_EQ(patch.first_child, 2u);
    EXPECT_EQ(doc.elements[2].next_sibling, 6u);
    EXPECT_EQ(doc.elements[2].end, 6u);
    EXPECT_EQ(doc.elements[4].prefix, "p");
    EXPECT_EQ(doc.elements[4].parent, 2u);
    EXPECT_EQ(doc.elements[5].end, 6u);
    EXPECT_EQ(doc.elements[6].next_sibling, no_element);

    const Element& plates = doc.elements[2];
    const auto found = children(doc, plates, "plate");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &doc.elements[3]);
    EXPECT_EQ(found[1], &doc.elements[4]);
    EXPECT_EQ(first_child(doc, patch, "bigplates"), &doc.elements[6]);
    EXPECT_EQ(first_child(doc, patch, "plate"), nullptr);  // children only, not descendants
    // Namespace declarations are not attributes.
    EXPECT_EQ(doc.elements[4].attribute_count, 0u);
}

TEST(XmlReader, NormalisesAttributeValues) {
    struct Case {
        std::string_view value_source;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {" 600 ", " 600 "},                        // never trimmed
        {"a\tb\nc\rd\r\ne", "a b c d e"},          // CR LF is one space
        {"\r\n\r\n", "  "},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#9;&#xA;&#13;", "\t\n\r"},              // references keep their characters
        {"&#x4E2D;&#25991;", "中文"},
        {"&#xD800;&#x110000;&#xFFFFFFFF;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#x0000000041;", "A"},
        {"'", "'"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string text = "<a v=\"" + std::string(c.value_source) + "\"/>";
        const Document doc = parsed(text);
        ASSERT_EQ(doc.elements.size(), 1u) << text;
        EXPECT_EQ(attribute_text(doc, doc.elements[0], "v"), c.expected) << text;
    }
    const Document doc = parsed("<a v='\"'/>");
    EXPECT_EQ(attribute_text(doc, doc.elements[0], "v"), "\"");
}

TEST(XmlReader, FindsOnlyUnprefixedAttributes) {
    const Document doc = parsed("<a xmlns:p='urn:p' p:width='1' depth='2' xml:lang='zh'/>");
    const Element& a = doc.elements[0];
    EXPECT_EQ(attribute(doc, a, "width"), std::nullopt);
    EXPECT_EQ(attribute(doc, a, "depth"), "2");
    EXPECT_EQ(attribute(doc, a, "lang"), std::nullopt);
    EXPECT_EQ(attribute(doc, a, "xmlns"), std::nullopt);
    EXPECT_EQ(attribute_text(doc, a, "missing"), "");
    ASSERT_EQ(a.attribute_count, 3u);
    EXPECT_EQ(doc.attributes[a.first_attribute].prefix, "p");
    EXPECT_EQ(doc.attributes[a.first_attribute].local_name, "width");
}

TEST(XmlReader, AcceptsTheOtherKindsOfMarkup) {
    const std::string_view inputs[] = {
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><a/>",
        "<?xml version=\"1.0\"?>\r\n<a>text &amp; more<![CDATA[ <not a tag> ]] ]]><!----><?p?></a>",
        "<:plate>x</:plate>",
        "<a xmlns='urn:d' xmlns:p='urn:p'><p:b p:c='1' c='2'/><c xmlns:p='urn:q' p:c='3'/></a>",
        "<a xml:lang='zh' xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
        "<文档 属性＝='值'>内容</文档>",
        "<a\n\tb = \"1\"\r\n/>  <!-- after -->\n",
    };
    for (std::string_view input : inputs) {
        const Document doc = parsed(input);
        EXPECT_FALSE(doc.elements.empty()) << input;
    }
}

TEST(XmlReader, RejectsDocumentTypeDeclarations) {
    EXPECT_EQ(error_of("<!DOCTYPE a><a/>"), "XML with DTD detected");
    EXPECT_EQ(error_of("<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"),
              "XML with DTD detected");
}

}  // namespace
}  // namespace dravel::xml
