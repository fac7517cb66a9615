#include "viewer/html_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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
        std::string out = "x";
        append_json_string(out, c.text);
        EXPECT_EQ(out, "x" + c.expected);
    }
}

TEST(SvgNumber, ThreeDecimalsAtMostNoExponentNoNegativeZero) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {-0.0001, "0"},
        {600, "600"},
        {-1998.5, "-1998.5"},
        {0.1 + 0.2, "0.3"},
        {1.0625, "1.062"},  // to_chars rounds the exact binary value, not the decimal text
        {0.1875, "0.188"},  // a tie goes to the even thousandth
        // Just below and just above a half as written: the binary value decides.
        {1.2345, "1.234"},
        {735.5005, "735.5"},
        {10.0015, "10.002"},
        {-0.0015, "-0.002"},
        {999999999.9995, "1000000000"},
        {1e20, "1000000000"},
        {-std::numeric_limits<double>::infinity(), "-1000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(svg_number(c.value), c.expected) << c.value;
}

// The plain reading of the rule, to_chars with three decimals, against the
// faster formatting: whole numbers, every thousandth and the values next to
// them, and random values of every size up to beyond the pinned limit.
std::string reference_svg_number(double value) {
    if (std::isnan(value)) value = 0;
    value = std::fmin(std::fmax(value, -1e9), 1e9);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    std::string written(text, result.ptr);
    while (written.back() == '0') written.pop_back();
    if (written.back() == '.') written.pop_back();
    return written == "-0" ? "0" : written;
}

TEST(SvgNumber, WritesWhatToCharsWritesWithThreeDecimals) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> exponent(-6, 10);
    std::size_t checked = 0;
    const auto check = [&](double value) {
        ASSERT_EQ(svg_number(value), reference_svg_number(value)) << value;
        ++checked;
    };
    for (std::int64_t n = -3000; n <= 3000; ++n) {
        const double value = static_cast<double>(n) / 1000;
        check(value);
        check(std::nextafter(value, -1e300));
        check(std::nextafter(value, 1e300));
        check(value + 0.0005);
        check(static_cast<double>(n) * 997.003);
    }
    for (int i = 0; i < 200000; ++i) {
        const double value = std::pow(10.0, exponent(random));
        check(i % 2 == 0 ? value : -value);
    }
    EXPECT_EQ(checked, 6001U * 5 + 200000);
}

}  // namespace
}  // namespace dravel::view
