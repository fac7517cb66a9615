/*
 * Checks the number, point and text helpers mostly against tables of inputs with their exact
 * expected results. The tables concentrate on the edges: values that are not finite, limits of the
 * integer types, missing or unreadable coordinates and characters that need escaping. Point and
 * vector parsing is also compared on many generated texts with a slow reading written out in the
 * test itself. The cases share no state, so their order does not matter.
 */
#include "util/values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "base/text_rules.h"
#include "test_data.h"

namespace dravel {
namespace {

using test::kInf;
using test::kNaN;
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// Rounding goes to the nearest thousandth, with halves away from zero on both sides: 1.0005 counts
// 1001 and -1.0005 counts -1001, while -0.0004 is under half a thousandth and counts 0. NaN counts
// 0, and values too large for the integer stop at its limits.
TEST(Key3, CountsThousandthsAndSaturates) {
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {1.0005, 1001}, {1.001, 1001},   {-1.0005, -1001}, {-0.0004, 0},     {kNaN, 0},
        {kInf, kMax64}, {-kInf, kMin64}, {1e300, kMax64},  {-1e300, kMin64},
    };
    for (const auto& c : cases) EXPECT_EQ(key3(c.value), c.expected) << c.value;
}

TEST(SaturatingConversions, TruncateTowardZeroAndClamp) {
    // The largest 64-bit integer, 2^63 - 1, has no exact double; converted, it becomes 2^63. The
    // rows therefore sit on the two neighbouring doubles, 2^63 - 1024, which still converts
    // exactly, and 2^63, which must clamp.
    const struct {
        double value;
        std::int64_t expected;
    } cases64[] = {
        {1.9, 1},
        {-1.9, -1},
        {kNaN, 0},
        {9223372036854774784.0, 9223372036854774784},  // largest double below 2^63
        {9223372036854775808.0, kMax64},
        {-9223372036854775808.0, kMin64},
        {kInf, kMax64},
        {-kInf, kMin64},
    };
    for (const auto& c : cases64) EXPECT_EQ(saturate_to_int64(c.value), c.expected) << c.value;

    // Every 32-bit integer is an exact double, so fractions matter at the limits here.
    // 2147483647.9 truncates to the maximum by itself, and 2147483648.0 is the first whole number
    // that has to be clamped; -2147483648.9 and -2147483649.0 show the same on the negative side.
    const struct {
        double value;
        std::int32_t expected;
    } cases32[] = {
        {1.9, 1},
        {-1.9, -1},
        {kNaN, 0},
        {2147483646.9, 2147483646},
        {2147483647.9, kMax32},
        {2147483648.0, kMax32},
        {-2147483648.9, kMin32},
        {-2147483649.0, kMin32},
        {1e300, kMax32},
        {-kInf, kMin32},
    };
    for (const auto& c : cases32) EXPECT_EQ(saturate_to_int32(c.value), c.expected) << c.value;
}

// Compares by value, so 0 and -0 count as equal and a NaN would never match. The generated
// comparison further down uses bits instead.
void expect_triple(const Triple& got, const Triple& expected, std::string_view text) {
    EXPECT_EQ(got.x, expected.x) << '"' << text << '"';
    EXPECT_EQ(got.y, expected.y) << '"' << text << '"';
    EXPECT_EQ(got.z, expected.z) << '"' << text << '"';
}

// Next to a zero of sin or cos the result is tiny and every digit of it
// depends on the argument reduction; a huge arc radius carries those digits
// into the output. The values are the correctly rounded ones, which glibc
// returns too.
TEST(SineCosine, ExactNextToTheZerosOfTheFunctions) {
    struct Case {
        double angle;
        double sine;
        double cosine;
    };
    const Case cases[] = {
        {0x1.921fb54442d18p+0, 1, 0x1.1a62633145c07p-54},     // π/2
        {-0x1.921fb54442d18p+0, -1, 0x1.1a62633145c07p-54},   // -π/2
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -1},    // π
        {-0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53, -1},  // -π
        {0x1.2d97c7f3321d2p+2, -1, -0x1.a79394c9e8a0ap-53},   // 3π/2
        {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 1},  // tiny
        {-0.0, -0.0, 1},
    };
    for (const Case& c : cases) {
        // Both functions must give the same listed result for these angles, so one table serves
        // for the two.
        for (const SineCosine result :
             {sine_cosine(c.angle), correctly_rounded_sine_cosine(c.angle)}) {
            EXPECT_EQ(result.sine, c.sine) << c.angle;
            // The comparison above takes -0.0 and 0.0 as equal; the sign bit is what shows that
            // the sine of -0.0 stays negative.
            EXPECT_EQ(std::signbit(result.sine), std::signbit(c.sine)) << c.angle;
            EXPECT_EQ(result.cosine, c.cosine) << c.angle;
        }
    }
}

TEST(SineCosine, CorrectlyRoundedAwayFromTheZerosToo) {
    // Where glibc rounds the wrong way (about one value in a thousand) the
    // platform's sine_cosine keeps glibc's result.
    const SineCosine result = correctly_rounded_sine_cosine(0x1.38b9ef768a1f0p+2);
    EXPECT_EQ(result.sine, -0x1.f845bfd507f5fp-1);
    EXPECT_EQ(result.cosine, 0x1.6279a0ce23293p-3);
    // Reducing 1e300 to one period needs far more digits of π than a double holds, so a short
    // reduction would give a wholly wrong sine here.
    const SineCosine huge = correctly_rounded_sine_cosine(1e300);
    EXPECT_EQ(huge.sine, std::sin(1e300));
    EXPECT_TRUE(std::isnan(correctly_rounded_sine_cosine(kNaN).cosine));
}

// Fewer than three parts give the whole default, so "(1,2)" reads as 0,0,0. With three parts an
// unreadable one falls back alone, so "(a,2,3)" reads as 0,2,3. A fourth part is ignored, and the
// parentheses may be doubled, missing or unbalanced.
TEST(ParsePoint3, ReadsParenthesisedTriplesWithZeroDefaults) {
    const struct {
        std::string_view text;
        Triple expected;
    } cases[] = {
        {"(10,20,30)", {10, 20, 30}},
        {" ( 1.5 , -2 , 0 ) ", {1.5, -2, 0}},
        {"(1,2)", {0, 0, 0}},
        {"(a,2,3)", {0, 2, 3}},
        {"((1,2,3,4))", {1, 2, 3}},
        {"1,2,3", {1, 2, 3}},
        {"", {0, 0, 0}},
        {"(,,)", {0, 0, 0}},
        {"\xE3\x80\x80(1,2,3)\xE3\x80\x80", {1, 2, 3}},
        {"(1,2,3", {1, 2, 3}},
        {"[1,2,3]", {0, 2, 0}},  // only parentheses are removed
    };
    for (const auto& c : cases) expect_triple(parse_point3(c.text), c.expected, c.text);
}

// Points are read through a one-pass way for the usual "(x,y,z)"; on texts
// near that shape (short random strings over its alphabet, spaces and a wide
// space included) both readings must agree with the rule read slowly: trim,
// drop the parentheses, split at commas, read each trimmed part, bit for bit.
TEST(ParsePoint3, AgreesWithTheRuleReadSlowlyOnTextsNearTheUsualShape) {
    // The reference reading. "(1,2)" loses its parentheses, yields "1", finds no comma after "2"
    // and returns the defaults untouched.
    const auto slow = [](std::string_view text, Triple defaults) {
        text = trim_text(text);
        while (!text.empty() && text.front() == '(') text.remove_prefix(1);
        while (!text.empty() && text.back() == ')') text.remove_suffix(1);
        std::string_view parts[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t comma = text.find(',');
            // Only the first two parts must be followed by a comma; the third may run to the end
            // of the text.
            if (comma == std::string_view::npos && k < 2) return defaults;
            parts[k] = text.substr(0, comma);
            // Stepping past the comma leaves the next part in front. After a third part whatever
            // remains is never looked at.
            text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        }
        const auto read = [](std::string_view part, double fallback) {
            return parse_number(trim_text(part)).value_or(fallback);
        };
        return Triple{read(parts[0], defaults.x), read(parts[1], defaults.y),
                      read(parts[2], defaults.z)};
    };
    // Bits tell 0 from -0, which == does not, while two NaNs match whatever their payload.
    const auto same_bits = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
               (std::isnan(a) && std::isnan(b));
    };
    const std::string_view pieces[] = {"(",
                                       ")",
                                       ",",
                                       "-",
                                       "+",
                                       ".",
                                       "0",
                                       "1",
                                       "9",
                                       "12",
                                       "3.5",
                                       "e",
                                       "1e400",
                                       " ",
                                       "\xE3\x80\x80",
                                       "1234567890123456",
                                       "inf",
                                       "x"};
    // The fixed seed and the standard's exact definition of this engine give the same texts on
    // each run and platform, so a failure can be repeated.
    std::mt19937 random(20261217);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        // Zero to nine pieces. With zero, the odd rounds, which get no parentheses, test the empty
        // text.
        const int count = static_cast<int>(random() % 10);
        for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
        if (round % 2 == 0) text = "(" + text + ")";
        for (const bool vector : {false, true}) {
            const Triple got = vector ? parse_vector3(text) : parse_point3(text);
            // The slow reading would give the same for an empty text, as it finds no comma and
            // returns its defaults.
            const Triple want = text.empty() && vector
                                    ? Triple{0, 0, 1}
                                    : slow(text, vector ? Triple{0, 0, 1} : Triple{0, 0, 0});
            // Stops at the first disagreement, so that one wrong rule does not print thousands of
            // texts.
            ASSERT_TRUE(same_bits(got.x, want.x) && same_bits(got.y, want.y) &&
                        same_bits(got.z, want.z))
                << text;
        }
    }
}

// The default is 0,0,1 coordinate by coordinate: "(0,0,x)" takes only its z of 1 from it, while
// "(0,0)" has too few parts and takes all of it.
TEST(ParseVector3, DefaultsToTheZAxis) {
    const struct {
        std::string_view text;
        Triple expected;
    } cases[] = {
        {"", {0, 0, 1}},          {"(0,0)", {0, 0, 1}},   {"(0,0,x)", {0, 0, 1}},
        {"(0,0,-1)", {0, 0, -1}}, {"(x,y,z)", {0, 0, 1}}, {"(1,0,0)", {1, 0, 0}},
        {" ", {0, 0, 1}},  // not empty, but fewer than three parts after trimming
    };
    for (const auto& c : cases) expect_triple(parse_vector3(c.text), c.expected, c.text);
}

// Each input character is replaced once, so text that is already escaped is escaped again: "&amp;"
// becomes "&amp;amp;". Neither > nor the single quote needs escaping inside a double-quoted value,
// and a tab passes through unchanged.
TEST(EscapeAttr, ReplacesAmpersandQuoteAndLessThanOnly) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {"a\"b&c<d>e'f", "a&quot;b&amp;c&lt;d>e'f"},
        {"&amp;", "&amp;amp;"},
        {"\"<&", "&quot;&lt;&amp;"},
        {"中文\t", "中文\t"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_attr(c.text), c.expected);
}

}  // namespace
}  // namespace dravel
