/*
 * Pins down the XML reader: the element tree it builds, the attribute values it gives, and the
 * exact wording, position and precedence of its errors. Accepted input mostly goes through
 * parsed() and is examined by element index or through Node handles. Rejected input goes through
 * error_of(), which also runs the outline reader on the same text and requires the same outcome.
 * The last tests compare outlined fragments with the whole tree, and the block scans with the byte
 * table. Documents hold views into their source, so the text must outlive them.
 */
#include "util/xml_reader.h"
#include "util/xml_bytes.h"
#include "util/xml_node.h"
#include "util/xml_outline.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace dravel::xml {
namespace {

// A failed parse is recorded but does not stop the test, which then goes on with an empty
// document. The text is not kept here, so the caller must hold it as long as the result is used.
Document parsed(std::string_view text) {
    Result<Document> result = parse_document(text);
    EXPECT_TRUE(result.ok()) << "input: " << text
                             << "\nerror: " << (result.ok() ? "" : result.error());
    if (!result.ok()) return Document{};
    return std::move(result).value();
}

// Every document is also outlined: the outline must read it exactly as
// the whole tree does, first error and position included.
std::string error_of(std::string_view text) {
    Result<Document> result = parse_document(text);
    // Success is turned into a marker text, so accepted and rejected input can be compared as
    // plain strings, by callers as well as with the outline below.
    std::string tree_error = result.ok() ? std::string("<parsed>") : result.error();
    // Many of the inputs contain an element a, so watching that name makes the outline record
    // spans on them too. The null function means that no key is computed.
    const std::array<WatchedName, 1> watched{WatchedName{"a", nullptr}};
    Result<Outline> outline = outline_document(text, watched);
    EXPECT_EQ(outline.ok() ? std::string("<parsed>") : outline.error(), tree_error)
        << "outline of: " << text;
    return tree_error;
}

// An element's subtree as text: each element in document order with its
// prefix, its attributes as read and its number of children.
std::string subtree_text(Node top) {
    // For example <plate no='inner'/> becomes "plate(|no=inner;)0 ": nothing stands before the bar
    // because the attribute has no prefix, and 0 is the number of children.
    std::string text;
    for (const Node element : top.subtree()) {
        text.append(element.name()).append("(");
        for (const Attribute& attribute : element.attributes()) {
            text.append(attribute.prefix()).append("|").append(attribute.local_name());
            text.append("=").append(attribute.value).append(";");
        }
        std::size_t children = 0;
        // The children are counted by walking them, so the sibling links are tested as well as the
        // order of the elements.
        for ([[maybe_unused]] const Node child : element.child_elements()) ++children;
        text.append(")").append(std::to_string(children)).append(" ");
    }
    return text;
}

// Elements are stored in the order of their start tags: patchs 0, patch 1, plates 2, the two
// plates 3 and 4, x 5 and bigplates 6. The numbers below refer to these places.
TEST(XmlReader, BuildsTheElementTreeInDocumentOrder) {
    const Document doc = parsed(
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
        "<!-- header -->\n"
        "<patchs><patch><plates><plate a=\"1\"/><p:plate xmlns:p=\"urn:p\"><x/></p:plate></plates>"
        "<bigplates></bigplates></patch></patchs>\n"
        "<?pi some data?>\n");
    // Stops the test here if the count is wrong, because the lines below index the array directly.
    ASSERT_EQ(doc.elements.size(), 7u);
    const std::vector<std::string_view> names = {"patchs", "patch", "plates",   "plate",
                                                 "plate",  "x",     "bigplates"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(doc.elements[i].local_name, names[i]);
    const Element& root = doc.elements[0];
    EXPECT_EQ(root.parent, no_element);
    // The end is one past the last descendant, so an element's subtree is the range from its own
    // index up to its end; for the root that is the whole array.
    EXPECT_EQ(root.end, 7u);
    const Element& patch = doc.elements[1];
    EXPECT_EQ(patch.first_child, 2u);
    // The sibling link jumps over the descendants 3, 4 and 5, which is why it equals the end of
    // the same element here.
    EXPECT_EQ(doc.elements[2].next_sibling, 6u);
    EXPECT_EQ(doc.elements[2].end, 6u);
    // The prefix is kept apart from the local name, so p:plate is also found by the name "plate"
    // below.
    EXPECT_EQ(doc.elements[4].prefix, "p");
    EXPECT_EQ(doc.elements[4].parent, 2u);
    EXPECT_EQ(doc.elements[5].end, 6u);
    EXPECT_EQ(doc.elements[6].next_sibling, no_element);

    std::vector<std::uint32_t> found;
    for (const Node plate : Node(doc, 2).children("plate")) found.push_back(plate.index());
    EXPECT_EQ(found, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_TRUE(Node(doc, 2).children("x").empty());  // children only, not descendants
    EXPECT_EQ(Node(doc, 1).child("bigplates").index(), 6u);
    // The only plate elements are grandchildren of this one, and a search that finds nothing gives
    // a handle that tests false.
    EXPECT_FALSE(Node(doc, 1).child("plate"));
    // Namespace declarations are not attributes.
    EXPECT_EQ(doc.elements[4].attribute_count, 0u);
}

// White space written literally becomes a space, with CR LF counted as one, while a character
// written as a reference is kept. In "\r&#10;" the two are therefore not joined into a pair: the
// result is a space and a line feed. References to surrogates, or to numbers past U+10FFFF that
// still fit 32 bits, give U+FFFD.
TEST(XmlReader, NormalisesAttributeValues) {
    struct Case {
        std::string_view value_source;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {" 600 ", " 600 "},                // never trimmed
        {"a\tb\nc\rd\r\ne", "a b c d e"},  // CR LF is one space
        {"\r\n\r\n", "  "},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#9;&#xA;&#13;", "\t\n\r"},  // references keep their characters
        {"&#x4E2D;&#25991;", "中文"},
        {"&#xD800;&#x110000;&#xFFFFFFFF;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#x0000000041;", "A"},
        {"&#x10FFFF;&#xFFFD;", "\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},  // the last scalar values are kept
        {"\r&#10;", " \n"},
        {"'", "'"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The value stands in double quotes, so the row with a single quote works; a literal
        // double quote needs the separate single-quoted document at the end.
        const std::string text = "<a v=\"" + std::string(c.value_source) + "\"/>";
        const Document doc = parsed(text);
        ASSERT_EQ(doc.elements.size(), 1u) << text;
        EXPECT_EQ(Node(doc, 0).value("v"), c.expected) << text;
    }
    const Document doc = parsed("<a v='\"'/>");
    EXPECT_EQ(Node(doc, 0).value("v"), "\"");
}

// A lookup by name matches only attributes without a prefix. p:width and xml:lang are stored but
// cannot be reached that way, and xmlns:p is not stored at all.
TEST(XmlReader, FindsOnlyUnprefixedAttributes) {
    const Document doc = parsed("<a xmlns:p='urn:p' p:width='1' depth='2' xml:lang='zh'/>");
    const Element& a = doc.elements[0];
    const Node node(doc, 0);
    EXPECT_EQ(node.attr("width"), std::nullopt);
    EXPECT_EQ(node.attr("depth"), "2");
    EXPECT_EQ(node.attr("lang"), std::nullopt);
    EXPECT_EQ(node.attr("xmlns"), std::nullopt);
    // value() gives an empty text for a missing attribute, where attr() gives no value; only
    // attr() tells a missing attribute from an empty one.
    EXPECT_EQ(node.value("missing"), "");
    // The three are p:width, depth and xml:lang.
    ASSERT_EQ(a.attribute_count, 3u);
    // All elements share one attribute array; an element's own attributes begin at
    // first_attribute.
    EXPECT_EQ(doc.attributes[a.first_attribute].prefix(), "p");
    EXPECT_EQ(doc.attributes[a.first_attribute].local_name(), "width");
}

// Each attribute as (prefix, local name, value).
using WrittenAttribute = std::tuple<std::string_view, std::string_view, std::string_view>;

// The tuples hold views, so they are valid only as long as the document and its text.
std::vector<WrittenAttribute> attributes_of(Node node) {
    std::vector<WrittenAttribute> found;
    for (const Attribute& attribute : node.attributes()) {
        found.emplace_back(attribute.prefix(), attribute.local_name(), attribute.value);
    }
    return found;
}

// The parameter is a placeholder type, so any range of nodes fits, whether it comes from
// child_elements() or subtree().
std::vector<std::string_view> names_of(auto nodes) {
    std::vector<std::string_view> names;
    for (const Node node : nodes) names.push_back(node.name());
    return names;
}

TEST(XmlReader, HandleReachesRootAttributesAndChildrenWithoutTheArrays) {
    // The attribute p:b mixes a reference with a raw line feed, so its value must come out as "2&
    // 3". The second declaration stands after the attributes, to show that it is left out wherever
    // it appears.
    const Document doc = parsed(
        "<!-- before --><p:root xmlns:p='urn:p' a='1' p:b='2&amp;\n3' xmlns='urn:d'>"
        "<x/>text<p:y c=''><z d='4'/></p:y><!-- c --><x/></p:root>\n");
    const Node root = xml::root(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "root");
    // Declarations are left out, and one element's attributes end where the
    // next element's begin.
    EXPECT_EQ(attributes_of(root),
              (std::vector<WrittenAttribute>{{"", "a", "1"}, {"p", "b", "2& 3"}}));
    const Node y = root.child("y");
    EXPECT_EQ(attributes_of(y), (std::vector<WrittenAttribute>{{"", "c", ""}}));
    EXPECT_EQ(attributes_of(y.child("z")), (std::vector<WrittenAttribute>{{"", "d", "4"}}));
    // This x has no attributes although its neighbours do, so its range must be empty and not run
    // into theirs.
    EXPECT_TRUE(root.child("x").attributes().empty());

    // Text and comments between the elements do not appear, and neither does z, which is a
    // grandchild.
    EXPECT_EQ(names_of(root.child_elements()), (std::vector<std::string_view>{"x", "y", "x"}));
    EXPECT_TRUE(root.child("x").child_elements().empty());
    EXPECT_EQ(names_of(root.subtree()),
              (std::vector<std::string_view>{"root", "x", "y", "z", "x"}));
    // A subtree begins with the element itself and stops at its end, so the x that follows y is
    // not part of it.
    EXPECT_EQ(names_of(y.subtree()), (std::vector<std::string_view>{"y", "z"}));
    EXPECT_EQ(names_of(y.child("z").subtree()), (std::vector<std::string_view>{"z"}));

    // A document without elements has no root, and the handle then tests false.
    EXPECT_FALSE(xml::root(Document{}));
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
        // References are resolved in text and attribute values only.
        "<?xml version='&bad;'?><a><!-- &bad; --><?pi &bad;?><![CDATA[&bad;]]></a><?pi &#0;?>",
    };
    for (std::string_view input : inputs) {
        const Document doc = parsed(input);
        // parsed() gives an empty document on failure, so this fails together with the check
        // inside it.
        EXPECT_FALSE(doc.elements.empty()) << input;
    }
}

// Each code point is tried as the first character of a name and again after a letter. U+00B7, for
// example, may continue a name but not start one: "<·/>" must fail and "<a·/>" must parse.
TEST(XmlReader, ReadsNameCharactersAsXml10FifthEdition) {
    struct Case {
        char32_t code_point;
        bool starts_name;
        bool continues_name;
    };
    // The edges of every range of NameStartChar and NameChar.
    const Case cases[] = {
        {0xB7, false, true},    {0xBF, false, false},   {0xC0, true, true},
        {0xD7, false, false},   {0xF7, false, false},   {0x2FF, true, true},
        {0x300, false, true},   {0x36F, false, true},   {0x370, true, true},
        {0x37D, true, true},    {0x37E, false, false},  {0x37F, true, true},
        {0x1FFF, true, true},   {0x2000, false, false}, {0x200B, false, false},
        {0x200C, true, true},   {0x200D, true, true},   {0x200E, false, false},
        {0x203E, false, false}, {0x203F, false, true},  {0x2040, false, true},
        {0x2041, false, false}, {0x206F, false, false}, {0x2070, true, true},
        {0x218F, true, true},   {0x2190, false, false}, {0x2BFF, false, false},
        {0x2C00, true, true},   {0x2FEF, true, true},   {0x2FF0, false, false},
        {0x3000, false, false}, {0x3001, true, true},   {0xD7FF, true, true},
        {0xE000, false, false}, {0xF8FF, false, false}, {0xF900, true, true},
        {0xFDCF, true, true},   {0xFDD0, false, false}, {0xFDEF, false, false},
        {0xFDF0, true, true},   {0xFF1D, true, true},   {0xFFFD, true, true},
        {0x10000, true, true},  {0xEFFFF, true, true},  {0xF0000, false, false},
    };
    for (const Case& c : cases) {
        std::string character;
        append_utf8(character, c.code_point);
        // A character that cannot start a name is reported at column 2, just after the opening
        // bracket.
        const std::string first = "<" + character + "/>";
        // A char32_t cannot be written to a narrow stream, so the number is converted first and
        // then shown in hexadecimal.
        const auto shown = static_cast<unsigned>(c.code_point);
        EXPECT_EQ(error_of(first), c.starts_name ? "<parsed>" : "invalid name token at 1:2")
            << std::hex << shown;
        // A character that cannot continue the name ends it after "a". The tag then needs white
        // space, so the message differs and points to column 3.
        const std::string later = "<a" + character + "/>";
        EXPECT_EQ(error_of(later), c.continues_name
                                       ? "<parsed>"
                                       : "expected a whitespace not '" + character + "' at 1:3")
            << std::hex << shown;
    }
}

// The declaration alone is enough to refuse the document, and its message carries no position. In
// the second input the entity is never resolved, as reading stops before the root.
TEST(XmlReader, RejectsDocumentTypeDeclarations) {
    EXPECT_EQ(error_of("<!DOCTYPE a><a/>"), "XML with DTD detected");
    EXPECT_EQ(error_of("<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"),
              "XML with DTD detected");
}

// Views carry their length, so a row can hold a NUL byte by giving the size explicitly; built from
// the literal alone, the view would end at that byte.
struct ErrorCase {
    std::string_view input;
    std::string_view expected;
};

void expect_errors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        // Going through error_of means that each row is checked against the outline reader too.
        EXPECT_EQ(error_of(c.input), c.expected) << "input: " << c.input;
    }
}

// Positions are line and column from 1 and mark the start of the offending piece. In "<a x='1'
// x='2'/>" the second x is the tenth character, hence 1:10. Problems of the document as a whole,
// such as a missing root, an unclosed root or input that ends inside a tag, have no position.
TEST(XmlReader, ReportsEveryDescription) {
    expect_errors({
        {"", "the document does not have a root node"},
        {" \n<!-- only a comment -->\n", "the document does not have a root node"},
        {"<a><b></b>", "the root node was opened but never closed"},
        {"<a x", "unexpected end of stream"},
        {"<a xmlns:xml='urn:other'/>", "'xml' namespace prefix mapped to wrong URI at 1:4"},
        {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
         "the 'xml' namespace URI is used for not 'xml' prefix at 1:4"},
        {"<a xmlns='http://www.w3.org/2000/xmlns/'/>",
         "the 'xmlns' URI is used at 1:4, but it must not be declared"},
        {"<a xmlns:xmlns='urn:x'/>", "the 'xmlns' prefix is used at 1:4, but it must not be"},
        {"<a xmlns:p='u' xmlns:p='v'/>", "namespace 'p' at 1:16 is already defined"},
        {"<a p:x='1'/>", "an unknown namespace prefix 'p' at 1:4"},
        {"<a x='1' x='2'/>", "attribute 'x' at 1:10 is already defined"},
        {"<a>]]></a>", "']]>' at 1:4 is not allowed inside a character data"},
        {"<a x='<'/>", "unescaped '<' found at 1:7"},
        {"<a>&#x;</a>", "malformed entity reference at 1:4"},
        {"<a>&nbsp;</a>", "unknown entity reference 'nbsp' at 1:4"},
        {"<a><?xml version='1.0'?></a>", "unexpected XML declaration at 1:4"},
        {"<a/></a>", "unexpected close tag at 1:5"},
        {"<a></b>", "expected 'a' tag, not 'b' at 1:4"},
        {"<1a/>", "invalid name token at 1:2"},
        {std::string_view("<a>\0</a>", 8), "a non-XML character '\\0' found at 1:4"},
        {"<a><!-- a -- b --></a>", "comment at 1:4 contains '--'"},
        {"<a><!-- open", "expected '-->' at 1:13"},
        {"<a x=\"1\"/ >", "expected '>' not ' ' at 1:10"},
        {"<a x=\xE2\x80\x9C"
         "1\xE2\x80\x9D/>",
         "expected a quote not '\xE2\x80\x9C' at 1:6"},
        {"<a/>text", "unknown token at 1:5"},
        {"<!DOCTYPE a><a/>", "XML with DTD detected"},
    });
}

TEST(XmlReader, ReportsMarkupErrors) {
    expect_errors({
        // Input ending inside markup, or with only the opening of a construct.
        {"<", "unexpected end of stream"},
        {"<a></", "unexpected end of stream"},
        {"<?", "unexpected end of stream"},
        {"<a></a", "unexpected end of stream"},
        {"<a x='1", "unexpected end of stream"},
        {"<a x='1'/", "unexpected end of stream"},
        {"<a><![CDATA[ x", "expected ']]>' at 1:15"},
        {"<a><?pi x", "expected '?>' at 1:10"},
        {"<a><?pi", "expected '?>' at 1:8"},
        {"<a><?pi?", "expected '?>' at 1:9"},  // unterminated: the end of input, not the '?'
        {"<a><!-- x --", "expected '-->' at 1:13"},
        // Where no name follows, the character after `<`, `</` or `<?` is named.
        {"< a/>", "invalid name token at 1:2"},
        {"<a></ a>", "invalid name token at 1:6"},
        {"<a><?=?></a>", "invalid name token at 1:6"},
        {"<a:b:c/>", "invalid name token at 1:2"},
        {"<a:/>", "invalid name token at 1:2"},
        {"<p:1a/>", "invalid name token at 1:2"},  // the name's start, prefix included
        {"<a -x='1'/>", "invalid name token at 1:4"},
        // Tag syntax.
        {"<a x='1'y='2'/>", "expected a whitespace not 'y' at 1:9"},
        {"<a x>", "expected '=' not '>' at 1:5"},
        {"<a x=1>", "expected a quote not '1' at 1:6"},
        {"<a/\t>", "expected '>' not '\\u{9}' at 1:4"},
        {"<a x='1'\x7F/>", "expected a whitespace not '\\u{7f}' at 1:9"},
        {"<a\xE3\x80\x80x='1'/>",
         "expected a whitespace not '\xE3\x80\x80' at 1:3"},  // U+3000 is no white space
        {"<a></a x>", "expected '>' not 'x' at 1:8"},
        {std::string_view("<a></a\0>", 8), "expected '>' not '\\0' at 1:7"},
        {"<a\x0C/>", "expected a whitespace not '\\u{c}' at 1:3"},  // form feed is no white space
        {"<a><?pi!?></a>", "expected '?>' at 1:8"},
        // Close tags compare prefix and local name.
        {"<p:a xmlns:p='u'></a>", "expected 'p:a' tag, not 'a' at 1:18"},
        {"<:a></b>", "expected 'a' tag, not 'b' at 1:5"},
        {"</a>", "unexpected close tag at 1:1"},
        // What may stand outside the root element.
        {"<a/><b/>", "unknown token at 1:5"},
        {"<a/>&amp;", "unknown token at 1:5"},
        {"<!x><a/>", "unknown token at 1:1"},
        {"<!doctype a><a/>", "unknown token at 1:1"},  // only the exact case is a DTD
        {"<a/><!DOCTYPE a>", "unknown token at 1:5"},
        {"<a><!DOCTYPE a></a>", "unknown token at 1:4"},
        {"<![CDATA[x]]><a/>", "unknown token at 1:1"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF<a/>", "unknown token at 1:2"},
        {"<!-- c --><!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "XML with DTD detected"},
        {"<!-- \x01 --><!DOCTYPE a>", "a non-XML character '\\u{1}' found at 1:6"},
        // Comments: "--" anywhere, including just before the end.
        {"<a><!-- a ---></a>", "comment at 1:4 contains '--'"},
        {"<a><!-- \x02 -- --></a>", "a non-XML character '\\u{2}' found at 1:9"},
        {"<a><!-- -- \x02 --></a>", "comment at 1:4 contains '--'"},
        {"<a>]]]></a>", "']]>' at 1:5 is not allowed inside a character data"},
    });
}

// A numeric reference is malformed when it names a character that XML forbids, such as 0 or
// U+FFFF, or when it does not fit 32 bits: 4294967296 is 2^32, one too many. A well-formed name
// that is not predefined is unknown instead, and names are case-sensitive, so AMP is unknown.
// Errors point at the ampersand, not at the place inside the reference where reading failed.
TEST(XmlReader, ReportsReferenceAndCharacterErrors) {
    expect_errors({
        {"<a x='&'/>", "malformed entity reference at 1:7"},
        {"<a x='&;'/>", "malformed entity reference at 1:7"},
        {"<a x='&amp'/>", "malformed entity reference at 1:7"},
        {"<a x='&a b;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#X41;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#65x;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#0;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#x1F;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#xFFFF;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#4294967296;'/>", "malformed entity reference at 1:7"},
        {"<a x='&#x100000000;'/>", "malformed entity reference at 1:7"},
        {"<a x='&AMP;'/>", "unknown entity reference 'AMP' at 1:7"},
        {"<a>&x:y;</a>", "unknown entity reference 'x:y' at 1:4"},
        {"<a>&", "malformed entity reference at 1:4"},
        {"<a x='\x1F'/>", "a non-XML character '\\u{1f}' found at 1:7"},
        {"<a>\xEF\xBF\xBE</a>", "a non-XML character '\\u{fffe}' found at 1:4"},
        {"<a><![CDATA[\xEF\xBF\xBF]]></a>", "a non-XML character '\\u{ffff}' found at 1:13"},
        {"<a><?pi \x0B?></a>", "a non-XML character '\\u{b}' found at 1:9"},
        // The first error in the value wins.
        {"<a x='&bad; <'/>", "unknown entity reference 'bad' at 1:7"},
        {"<a x='< &bad;'/>", "unescaped '<' found at 1:7"},
        {"<a x='\x01 &bad;'/>", "a non-XML character '\\u{1}' found at 1:7"},
    });
}

// The pseudo-attributes come in the fixed order version, encoding, standalone, and version is
// required. An encoding after standalone is therefore not recognised, and the reader asks for the
// closing "?>" at column 37, where that word begins. The declaration may stand only at the very
// start; even one space before it makes it unexpected.
TEST(XmlReader, ReportsXmlDeclarationErrors) {
    expect_errors({
        {"<?xml encoding='x'?><a/>", "expected 'version' at 1:7"},
        // Input ending while a pseudo-attribute's name, '=' or value is read
        // ends the stream; after complete ones, only the '?>' is missing.
        {"<?xml ", "unexpected end of stream"},
        {"<?xml vers", "unexpected end of stream"},
        {"<?xml version", "unexpected end of stream"},
        {"<?xml version=", "unexpected end of stream"},
        {"<?xml version= ", "unexpected end of stream"},
        {"<?xml version='1.0", "unexpected end of stream"},
        {"<?xml version='1.0' enc", "unexpected end of stream"},
        {"<?xml version=\"1.0\" encoding", "unexpected end of stream"},
        {"<?xml version='1.0' encoding='x' standalone='y", "unexpected end of stream"},
        {"<?xml version='1.0'", "expected '?>' at 1:20"},
        {"<?xml version='1.0' ", "expected '?>' at 1:21"},
        {"<?xml version='1.0'?", "expected '?>' at 1:21"},
        {"<?xml version='1.0' encoding='x' e", "expected '?>' at 1:34"},  // 'e' starts nothing here
        {"<?xml version '1.0'?><a/>", "expected '=' not ''' at 1:15"},
        {"<?xml versionx='1.0'?><a/>", "expected '=' not 'x' at 1:14"},
        {"<?xml version=1.0?><a/>", "expected a quote not '1' at 1:15"},
        {"<?xml version='1.0'encoding='x'?><a/>", "expected '?>' at 1:20"},
        {"<?xml version='1.0' standalone ?><a/>", "expected '=' not '?' at 1:32"},
        {"<?xml version='1.0' standalone='no' encoding='x'?><a/>", "expected '?>' at 1:37"},
        {"<?xml version='\x01'?><a/>", "a non-XML character '\\u{1}' found at 1:16"},
        {" <?xml version='1.0'?><a/>", "unexpected XML declaration at 1:2"},
        {"<?xml version='1.0'?><?xml version='1.0'?><a/>", "unexpected XML declaration at 1:22"},
        {"<a/><?xml version='1.0'?>", "unexpected XML declaration at 1:5"},
    });
    // Tabs and line breaks separate the parts as well as spaces do, also just before the closing
    // "?>".
    EXPECT_EQ(error_of("<?xml\tversion='1.0'\nencoding='GB2312' standalone='yes'\r\n?><a/>"),
              "<parsed>");
}

TEST(XmlReader, CountsPositionsInScalarValuesAndLineFeeds) {
    expect_errors({
        // A Chinese character, an emoji, a TAB and a CR each count one column.
        {"<文档>\n\t<数据 值=\"\xF0\x9F\x98\x80\" 值=\"x\"/>",
         "attribute '值' at 2:12 is already defined"},
        {"<a>\r\r&bad;</a>", "unknown entity reference 'bad' at 1:6"},
        {"<a>\r\n\r\n  &bad;</a>", "unknown entity reference 'bad' at 3:3"},
        {"<a>\n\n\n</b>", "expected 'a' tag, not 'b' at 4:1"},
        // A byte-order mark counts as column 1.
        {"\xEF\xBB\xBF<a></b>", "expected 'a' tag, not 'b' at 1:5"},
        {"<a>\xE4\xB8\xAD]]></a>", "']]>' at 1:5 is not allowed inside a character data"},
        {"<a>\xF0\x9F\x98\x80\x01</a>", "a non-XML character '\\u{1}' found at 1:5"},
    });
}

// A tag is read to its end before its attribute names are resolved, so in "<a x='1' x='2' 1='1'/>"
// the bad name at column 16 is reported rather than the repeated x at column 10. Declarations are
// the exception: they are checked as they are read and can come before a later syntax error.
// Changing the order of these checks changes which message a faulty document gets.
TEST(XmlReader, ChecksTagsInTheOrderTheyAreRead) {
    expect_errors({
        // Syntax beats names, which are checked at the tag's end.
        {"<a x='1' x='2' 1='1'/>", "invalid name token at 1:16"},
        {"<a x='1' x='2' y", "unexpected end of stream"},
        {"<p:a x='1' x='2'", "unexpected end of stream"},
        // Attribute by attribute: prefix, then duplicates; the element last.
        {"<a x='1' x='2' p:y='1'/>", "attribute 'x' at 1:10 is already defined"},
        {"<a p:y='1' x='1' x='2'/>", "an unknown namespace prefix 'p' at 1:4"},
        {"<p:a q:x='1'/>", "an unknown namespace prefix 'q' at 1:6"},
        {"<p:a x='1'/>", "an unknown namespace prefix 'p' at 1:2"},
        // Declarations are checked when their value is read.
        {"<p:a x='1' x='2' xmlns:xml='bad'/>",
         "'xml' namespace prefix mapped to wrong URI at 1:18"},
        {"<a xmlns:xml='bad' 1='x'/>", "'xml' namespace prefix mapped to wrong URI at 1:4"},
        {"<a xmlns:xmlns='&bad;'/>", "the 'xmlns' prefix is used at 1:4, but it must not be"},
        {"<xmlns:a 1='x'/>", "the 'xmlns' prefix is used at 1:2, but it must not be"},
        // A close tag's name is matched as soon as it is read.
        {"<a></b x>", "expected 'a' tag, not 'b' at 1:4"},
        {"<板件>中文</孔 x></板件>", "expected '板件' tag, not '孔' at 1:7"},
        {"<板件>\n</孔\x01>", "expected '板件' tag, not '孔' at 2:1"},
        {"<a></b", "expected 'a' tag, not 'b' at 1:4"},
        {"</a x>", "unexpected close tag at 1:1"},
        {"<a/></a", "unexpected close tag at 1:5"},
        {"<a></a x>", "expected '>' not 'x' at 1:8"},
        {"<a></a", "unexpected end of stream"},
    });
}

// Two attributes clash when both the namespace and the local name agree. With p and q both bound
// to 'u', p:x and q:x are the same attribute, and the second, at column 36, is reported. The rows
// with seventeen or more attributes repeat this for long tags, where the first faulty attribute in
// written order must still win: the unknown prefix r comes before the repeated a1.
TEST(XmlReader, AppliesTheNamespaceRules) {
    expect_errors({
        {"<a xmlns='http://www.w3.org/XML/1998/namespace'/>",
         "the 'xml' namespace URI is used for not 'xml' prefix at 1:4"},
        {"<a xmlns:p='http://www.w3.org/2000/xmlns/'/>",
         "the 'xmlns' URI is used at 1:4, but it must not be declared"},
        {"<a xmlns:xml='http://www.w3.org/2000/xmlns/'/>",
         "the 'xmlns' URI is used at 1:4, but it must not be declared"},
        // The value is compared after references are resolved.
        {"<a xmlns:p='http://www.w3.org/XML/1998/&#110;amespace'/>",
         "the 'xml' namespace URI is used for not 'xml' prefix at 1:4"},
        // Duplicates are found by namespace name, not by prefix.
        {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>",
         "attribute 'x' at 1:36 is already defined"},
        {"<a xml:lang='x' xml:lang='y'/>", "attribute 'lang' at 1:17 is already defined"},
        {"<a x='1' :x='2'/>", "attribute 'x' at 1:10 is already defined"},  // ":x" has no prefix
        {"<a xmlns='u' xmlns='v'/>", "attribute 'xmlns' at 1:14 is already defined"},
        // Bindings end with their element.
        {"<a><b xmlns:p='u'/><p:c/></a>", "an unknown namespace prefix 'p' at 1:21"},
        // Tags with many attributes are searched another way, with the same results.
        {"<a xmlns:p='u' xmlns:q='u' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10=''"
         " a11='' a12='' a13='' a14='' a15='' a16='' p:x='1' a17='' q:x='2' r:y='' a1=''/>",
         "attribute 'x' at 1:146 is already defined"},
        {"<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' a12='' a13=''"
         " a14='' a15='' a16='' a17='' r:y='' a1=''/>",
         "an unknown namespace prefix 'r' at 1:114"},
        {"<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' a12='' a13=''"
         " a14='' a15='' a16='' xmlns='u' a17='' xmlns='v' a1=''/>",
         "attribute 'xmlns' at 1:124 is already defined"},
    });
    // The counterpart to the clashes: the same local name is allowed under different namespaces,
    // and an unprefixed x belongs to none. An inner element may bind a prefix anew, and xml may be
    // declared with its own URI.
    const std::string_view accepted[] = {
        "<a xmlns:p='u' xmlns:q='v' p:x='1' q:x='2' x='3'/>",
        "<a xmlns:p='u' p:x='1'><b xmlns:p='v' p:x='2'/></a>",
        "<xml:a xml:space='preserve' xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
        "<a xmlns:p='u'><p:b xmlns:p='v' xmlns='w'/></a>",
        "<a xmlns=''/>",
    };
    // The extra label is needed because the failure message would otherwise show only the error
    // text.
    for (std::string_view input : accepted) EXPECT_EQ(error_of(input), "<parsed>") << input;
}

// A pair is a prefix together with its URI, and it counts for the whole document, although a
// binding ends with its element. The total allowed is 65536, which is 2^16.
TEST(XmlReader, LimitsDistinctNamespacesTo65536Pairs) {
    // The predeclared xml pair counts, so 65,535 declared pairs fit and
    // repeating a pair costs nothing.
    std::string declarations = "<a>";
    // Each prefix is new while the URI stays the same, so every element adds exactly one pair:
    // 65535 of them and the xml pair fill the limit.
    for (int i = 0; i < 65535; ++i) declarations += "<b xmlns:p" + std::to_string(i) + "='u'/>";
    // Both declarations repeat known pairs, p0 with 'u' and the xml pair, so they must still be
    // accepted when the limit is reached.
    const std::string repeats =
        "<c xmlns:p0='u' xmlns:xml='http://www.w3.org/XML/1998/namespace'/>";
    EXPECT_EQ(error_of(declarations + repeats + "</a>"), "<parsed>");
    // The default namespace has no prefix, so with 'u' it makes a new pair, the 65537th, even
    // though the URI is already known.
    EXPECT_EQ(error_of(declarations + "<c xmlns='u'/></a>"),
              "more than 2^16 unique namespaces were parsed");
}

// Three extremes, each a million strong: nesting depth, attributes on one element, and references
// in one value. Work that grew with the square of the size would make this test run very long.
TEST(XmlReader, HandlesHostileSizes) {
    constexpr int depth = 1000000;
    std::string nested;
    // Each level takes seven characters, three to open and four to close.
    nested.reserve(std::size_t{depth} * 7);
    for (int i = 0; i < depth; ++i) nested += "<a>";
    for (int i = 0; i < depth; ++i) nested += "</a>";
    // Spending a call on each level could exhaust the stack at this depth.
    Result<Document> deep = parse_document(nested);
    ASSERT_TRUE(deep.ok()) << deep.error();
    EXPECT_EQ(deep.value().elements.size(), std::size_t{depth});
    // The innermost element has index 999999 and its parent 999998, which is depth - 2.
    EXPECT_EQ(deep.value().elements.back().parent, std::uint32_t{depth - 2});
    EXPECT_EQ(deep.value().elements.front().end, std::uint32_t{depth});

    constexpr int count = 1000000;
    std::string wide = "<a";
    // Each value is a reference that reads as "A", so none of them can simply be the source text.
    for (int i = 0; i < count; ++i) wide += " a" + std::to_string(i) + "='&#x41;'";
    const std::string wide_element = wide + "/>";  // the document's views point into it
    Result<Document> many = parse_document(wide_element);
    ASSERT_TRUE(many.ok()) << many.error();
    const Element& a = many.value().elements[0];
    EXPECT_EQ(a.attribute_count, std::uint32_t{count});
    // Looks up the last attribute, behind 999999 others.
    EXPECT_EQ(Node(many.value(), 0).attr("a999999"), "A");
    // The duplicate is the last attribute, found after a million others.
    EXPECT_EQ(error_of(wide + " a0='x'/>"),
              "attribute 'a0' at 1:" + std::to_string(wide.size() + 2) + " is already defined");

    std::string long_value = "<a v='";
    // Nine source characters a round: a reference that becomes three bytes of UTF-8 and a tab that
    // becomes one space. The value therefore has four bytes for each round, as checked below.
    for (int i = 0; i < count; ++i) long_value += "&#x4E2D;\t";
    const std::string long_element = long_value + "'/>";
    Result<Document> long_one = parse_document(long_element);
    ASSERT_TRUE(long_one.ok()) << long_one.error();
    EXPECT_EQ(Node(long_one.value(), 0).value("v").size(), std::size_t{count} * 4);
    // Positions stay exact on a line of millions of characters.
    EXPECT_EQ(error_of(long_value + "&bad;'/>"),
              "unknown entity reference 'bad' at 1:" + std::to_string(long_value.size() + 1));
}

// The text holds several things that look like a plate but are not one: in a comment, in a CDATA
// section, written with references, and the longer name plates. Real ones appear nested, with a
// prefix and with an empty prefix, and all four must be found.
TEST(XmlOutline, FindsWatchedElementsWhoseFragmentsReadAsTheWholeTreeDoes) {
    const std::string text =
        "<?xml version='1.0'?>\n<!-- <plate a='comment'/> -->"
        "<patchs xmlns:p='urn:p'><plates>\r\n"
        "<plate no=' A&amp;1 ' v='x\ty'><t><![CDATA[<plate/>]]>&lt;plate/&gt;</t>"
        "<plate no='inner'/></plate>"
        "<p:plate p:no='P' no=''><PanelProduc Barcode0='B'/></p:plate>"
        "<:plate/><plates/></plates></patchs>";
    // The function builds a key from the element and its number among the elements of that watched
    // name, counted from 0 in document order.
    const std::array<WatchedName, 2> watched{
        WatchedName{"plate",
                    [](Node element, std::size_t index) {
                        return std::string(element.value("no")) + "#" + std::to_string(index);
                    }},
        WatchedName{"PanelProduc", nullptr}};
    Result<Outline> outline = outline_document(text, watched);
    ASSERT_TRUE(outline.ok()) << outline.error();
    EXPECT_EQ(outline.value().root_name, "patchs");
    // The span lists follow the order of the watched names, so index 0 is plate and index 1 is
    // PanelProduc.
    const std::vector<ElementSpan>& plates = outline.value().spans[0];
    std::vector<std::string> keys;
    for (const ElementSpan& span : plates) keys.push_back(span.key);
    // The first key shows its reference resolved and its spaces kept. The third has nothing before
    // the # because p:no is prefixed and the plain no is empty.
    EXPECT_EQ(keys, (std::vector<std::string>{" A&1 #0", "inner#1", "#2", "#3"}));
    ASSERT_EQ(outline.value().spans[1].size(), 1u);
    // Without a key function the key stays empty.
    EXPECT_EQ(outline.value().spans[1][0].key, "");

    // Each span is the element's text exactly, and reads into the same
    // subtree as the whole document gives, though the prefix it uses is
    // declared outside it.
    const Document whole = parsed(text);
    // The whole tree gives the same elements in the same order, outer before inner, so the two
    // lists can be compared index by index.
    std::vector<Node> expected;
    for (const Node element : root(whole).subtree()) {
        if (element.name() == "plate") expected.push_back(element);
    }
    ASSERT_EQ(expected.size(), plates.size());
    // One document is reused for all the fragments, so each parse has to replace what the one
    // before left in it.
    Document fragment;
    for (std::size_t i = 0; i < plates.size(); ++i) {
        // A span runs from its begin up to but not including its end, counted in bytes of the
        // source.
        const std::string_view span =
            std::string_view(text).substr(plates[i].begin, plates[i].end - plates[i].begin);
        EXPECT_TRUE(span.starts_with("<")) << span;
        EXPECT_TRUE(span.ends_with(">")) << span;
        // For the third plate this also requires that a fragment may use the prefix p without
        // declaring it.
        ASSERT_TRUE(parse_fragment(span, fragment).ok()) << span;
        EXPECT_EQ(subtree_text(root(fragment)), subtree_text(expected[i])) << span;
    }
    // The last fragment is "<:plate/>", with no attributes and no children. Anything more would be
    // left over from an earlier, larger fragment.
    EXPECT_EQ(subtree_text(root(fragment)), "plate()0 ");
}

// The block scans stop exactly where the byte table says, for every byte
// value at every place in the block.
TEST(XmlBytes, BlockScansAgreeWithTheByteTable) {
    // The counter is an int because a one-byte counter could never reach 256 and the loop would
    // not end.
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        // The table's answer is the reference; the scans must reproduce it for every byte value.
        const bool special = byte_class(byte) & special_in_value;
        const bool name = byte_class(byte) & ascii_name;
        for (unsigned place = 0; place < 16; ++place) {
            // The letter a is ordinary to all three scans, so only the byte under test can stop
            // them. Trying each of the 16 places covers the first and last positions of the block
            // too.
            std::array<char, 16> block;
            block.fill('a');
            block[place] = byte;
            // A scan returns how many bytes come before the stop: with a special byte at place 5
            // that is 5, and with none it is the full 16.
            EXPECT_EQ(ordinary_value_bytes(block.data()), special ? place : 16u) << value;
            // The sense is reversed here: a name byte lets the scan run on, and any other byte
            // stops it.
            EXPECT_EQ(ascii_name_bytes(block.data()), name ? 16u : place) << value;
            // The set for this scan is written out as the two quotes and the closing bracket, not
            // taken from the table.
            const bool stop = byte == '>' || byte == '"' || byte == '\'';
            EXPECT_EQ(bytes_before_quote_or_tag_end(block.data()), stop ? place : 16u) << value;
        }
    }
}

}  // namespace
}  // namespace dravel::xml
