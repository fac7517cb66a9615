/*
 * Pins the text helpers to exact results: number and int32 parsing, trimming, joining and ASCII
 * case folding. In the parser tables an expected nullopt means the text must be refused. Parsed
 * doubles are compared by same_double, since plain equality would miss the sign of zero and fail
 * on NaN. A randomized test holds parse_number to the results of std::from_chars.
 */
#include "base/text_rules.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace dravel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same double, telling -0 from 0 and accepting any NaN of the same sign.
bool same_double(double a, double b) {
    // NaN is unequal even to itself, so it is settled before the == below; "-nAn" must still come
    // back with its sign bit set.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

struct NumberCase {
    std::string_view text;
    std::optional<double> expected;
    const char* why;
};

TEST(ParseNumber, AcceptsOnlyTheDecimalGrammar) {
    // "9007199254740993" is 2^53 + 1 with 16 digits, one too many for the quick division, so
    // from_chars settles the tie between the neighbours ending in 992 and 994. "1e400" and
    // "-1e-400" are out of range: the leading digit gives magnitude 1, and 1 + 400 is positive,
    // hence infinity, while 1 - 400 is negative, hence zero, negated afterwards.
    const NumberCase cases[] = {
        {"600", 600, "plain integer"},
        {"6e2", 600, "exponent"},
        {"6E+2", 600, "upper-case exponent with sign"},
        {"-0", -0.0, "negative zero keeps its sign"},
        {"+5", 5, "one leading plus"},
        {"5.", 5, "digits before the point only"},
        {".5", 0.5, "digits after the point only"},
        {"+.5", 0.5, "plus and bare fraction"},
        {"-.5e1", -5, "bare fraction with exponent"},
        {"0.1", 0.1, "correctly rounded"},
        {"00012.50", 12.5, "leading and trailing zeros"},
        {"9007199254740993", 9007199254740992.0, "tie rounds to even"},
        {"1e400", kInf, "overflow gives infinity"},
        {"-1e400", -kInf, "overflow keeps the sign"},
        {"123456789e99999999999999999999", kInf, "huge exponent"},
        {"-1e-400", -0.0, "underflow gives signed zero"},
        {"0.000001e-99999999999999999999", 0.0, "huge negative exponent"},
        {"1e-310", 1e-310, "subnormal survives"},
        {"5e-324", 5e-324, "smallest subnormal"},
        {"0e999999", 0.0, "zero with any exponent"},
        {"inf", kInf, "word"},
        {"-Infinity", -kInf, "word in mixed case"},
        {"+INF", kInf, "word with plus"},
        {"NaN", kNaN, "NaN"},
        {"nan", kNaN, "NaN in lower case"},
        {"-nAn", -kNaN, "negated NaN"},
        {"", std::nullopt, "empty"},
        {"-", std::nullopt, "lone sign"},
        {"+", std::nullopt, "lone plus"},
        {"+-5", std::nullopt, "two signs"},
        {"--5", std::nullopt, "two minus signs"},
        {".", std::nullopt, "lone point"},
        {"e5", std::nullopt, "exponent without mantissa"},
        {".e5", std::nullopt, "point and exponent only"},
        {"5e", std::nullopt, "exponent without digits"},
        {"5e+", std::nullopt, "exponent sign without digits"},
        {" 600", std::nullopt, "leading space"},
        {"600 ", std::nullopt, "trailing space"},
        {"6 00", std::nullopt, "inner space"},
        {"1,5", std::nullopt, "decimal comma"},
        {"1,000", std::nullopt, "group separator"},
        {"600mm", std::nullopt, "unit"},
        {"0x10", std::nullopt, "hexadecimal"},
        {"0x1p3", std::nullopt, "hexadecimal float"},
        {"nan(1)", std::nullopt, "NaN payload"},
        {"infin", std::nullopt, "partial word"},
        {"infinityx", std::nullopt, "word with tail"},
        {"1.2.3", std::nullopt, "two points"},
        {"\xE3\x80\x80"
         "600",
         std::nullopt, "ideographic space is not trimmed here"},
    };
    for (const NumberCase& c : cases) {
        std::optional<double> got = parse_number(c.text);
        // Asserting first stops the test on a mismatch, so c.expected holds a value wherever got
        // does below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.why << ": \"" << c.text << '"';
        if (got) {
            EXPECT_TRUE(same_double(*got, *c.expected)) << c.why << ": got " << *got;
        }
    }
}

// Short plain decimals take a shortcut; it must give from_chars' correctly
// rounded double for every length, point position and digit pattern.
TEST(ParseNumber, PlainDecimalsMatchFromChars) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        // Lengths run from 1 to 18, across the shortcut's limit of 15 digits; longer texts take
        // the general path of parse_number.
        const std::size_t digits = 1 + random() % 18;
        // With 3 digits the draw is 0 to 4: 0 gives ".123", 3 gives "123." and 4 leaves the point
        // out.
        const std::size_t point = random() % (digits + 2);  // beyond the end: no point
        for (std::size_t d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text += '.';
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> got = parse_number(text);
        ASSERT_TRUE(got.has_value()) << text;
        ASSERT_TRUE(same_double(*got, expected)) << text;
        // The sign is split off before the digits are read, so the result must be the exact
        // mirror, with -0 for a zero.
        ASSERT_TRUE(same_double(*parse_number("-" + text), -expected)) << text;
    }
}

TEST(ParseInt32, IsStrictAndRejectsOverflow) {
    // The parser counts downwards, so "-2147483648" fits as it stands, while "2147483648" reaches
    // the same negative value and is refused only after negation. Twenty nines drop below the
    // minimum at the tenth digit, long before the 64-bit accumulator could overflow.
    const struct {
        std::string_view text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"+7", 7},
        {"-12", -12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e2", std::nullopt},
        {"0x1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_int32(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TrimText, RemovesExactlyTheWhiteSpaceCharacters) {
    // Spaces of different byte lengths share an end in some rows, because trimming strips one
    // character per step. U+200B has the same first two bytes as U+2000..U+200A, so whole
    // sequences must be matched. The NUL row passes its length, as a view built from the literal
    // alone would stop before the NUL.
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  600  ", "600"},
        {"\xE3\x80\x80"
         "600"
         "\xE3\x80\x80",
         "600"},  // U+3000
        {"\xC2\x85\xC2\xA0"
         "a"
         "\xE1\x9A\x80",
         "a"},  // U+0085 U+00A0 U+1680
        {"\xE2\x80\x80\xE2\x80\x8A"
         "a"
         "\xE2\x80\xA8\xE2\x80\xA9",
         "a"},  // U+2000 U+200A U+2028 U+2029
        {"\xE2\x80\xAF"
         "a"
         "\xE2\x81\x9F",
         "a"},  // U+202F U+205F
        {"a b\xE3\x80\x80"
         "c",
         "a b\xE3\x80\x80"
         "c"},  // inner spaces stay
        {"\xE2\x80\x8B"
         "a"
         "\xE2\x80\x8B",
         "\xE2\x80\x8B"
         "a"
         "\xE2\x80\x8B"},  // U+200B stays
        {"\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},  // U+FEFF stays
        {"\xE2\x80\x8B ", "\xE2\x80\x8B"},
        {std::string_view("\0 a", 3), std::string_view("\0 a", 3)},  // NUL is not white space
    };
    for (const auto& c : cases) EXPECT_EQ(trim_text(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TrimText, ReturnsAViewIntoItsArgument) {
    std::string text = " x ";
    std::string_view trimmed = trim_text(text);
    // No copy is made: the view starts one byte in, past the space, and is valid only while text
    // keeps its storage.
    EXPECT_EQ(trimmed.data(), text.data() + 1);
}

TEST(JoinLines, PutsSeparatorsBetweenEntriesOnly) {
    // The empty list is answered before the size is computed, where lines.size() - 1 would wrap
    // around.
    EXPECT_EQ(join_lines({}), "");
    EXPECT_EQ(join_lines({"a"}), "a");
    EXPECT_EQ(join_lines({"a", "b"}), "a\nb");
    EXPECT_EQ(join_lines({"", ""}), "\n");
    EXPECT_EQ(join_lines({"a", "b", "c"}, ", "), "a, b, c");
}

TEST(EqualsIgnoringAsciiCase, FoldsAsciiLettersOnly) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // "@" and "`", "[" and "{", and the last bytes of Ä and ä each differ by 0x20, as the two
    // cases of a letter do, so folding by that bit alone would match them.
    const Case cases[] = {
        {"Infinity", "INFINITY", true},
        {".Sontrak.XML", ".sontrak.xml", true},
        {"", "", true},
        {"nan", "nan ", false},  // lengths differ
        {"@", "`", false},       // neighbours of the letters are not letters
        {"[", "{", false},
        {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: only ASCII folds
    };
    for (const Case& c : cases)
        EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace dravel
