/*
 * Runs tables of input and expected text through two escapers, one for HTML markup and one for
 * JSON strings that sit inside a script element.
 */
#include "viewer/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel::view {
namespace {

TEST(EscapeHtml, EscapesTheFiveMarkupCharactersAndNothingElse) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"左侧板 600", "左侧板 600"},
        {"a&b", "a&amp;b"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"\"quoted\"", "&quot;quoted&quot;"},
        {"&amp;", "&amp;amp;"},  // text from the reader is already unescaped once
    };
    for (const Case& c : cases) EXPECT_EQ(escape_html(c.text), c.expected) << c.text;
}

TEST(AppendJsonString, KeepsScriptElementsClosedAndControlCharactersEscaped) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"plain 文字", "\"plain \\u6587\\u5b57\""},
        {"é😀", "\"\\u00e9\\ud83d\\ude00\""},  // a code point beyond the BMP as a surrogate pair
        {"\xff", "\"\\ufffd\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script><!--", "\"\\u003c/script>\\u003c!--\""},
        {"<svg><script>x</SCRIPT><", "\"<svg><script>x\\u003c/SCRIPT><\""},
        {std::string("tab\tnl\nnul") + std::string(1, '\0'), "\"tab\\u0009nl\\nnul\\u0000\""},
    };
    for (const Case& c : cases) {
        // Text already present shows that the function appends and does not overwrite.
        std::string out = "x";
        append_json_string(out, c.text);
        EXPECT_EQ(out, "x" + c.expected);
    }
}

}  // namespace
}  // namespace dravel::view
