#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace dravel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumberText, ShortestDigitsInPositionalNotation) {
    const struct {
        double value;
        std::string expected;
    } cases[] = {
        {2.0, "2"},
        {0.5, "0.5"},
        {234.5, "234.5"},
        {100.0, "100"},
        {0.001, "0.001"},
        {-2.5, "-2.5"},
        {600.125, "600.125"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {1e21, "1" + std::string(21, '0')},
        {1e23, "100000000000000000000000"},  // fixed notation would print 99999999999999991611392
        {std::ldexp(1.0, 70), "1180591620717411300000"},  // not the exact 1180591620717411303424
        {5e-324, "0." + std::string(323, '0') + "5"},
        {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
        {-1234.5678, "-1234.5678"},
        {0.0, "0"},
        {-0.0, "-0"},
        {kNaN, "NaN"},
        {-kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.expected);
}

// The definition spelled out once more: the shortest round-trip digits of
// to_chars' scientific form, laid out positionally.
std::string reference_number_text(double value) {
    if (std::isnan(value)) return "NaN";
    std::string text = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) return text + "inf";
    if (magnitude == 0) return text + "0";
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end);
    const std::size_t e_pos = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    const int e = std::stoi(scientific.substr(e_pos + 1)) + 1;
    const int n = static_cast<int>(digits.size());
    if (e <= 0) return text + "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
    if (e < n)
        return text + digits.substr(0, static_cast<std::size_t>(e)) + "." +
               digits.substr(static_cast<std::size_t>(e));
    return text + digits + std::string(static_cast<std::size_t>(e - n), '0');
}

// Whole thousandths take a shortcut around the digit search; it must give
// the same text for them and leave every other value alone.
TEST(NumberText, ThousandthsAndOtherValuesMatchTheDefinition) {
    std::mt19937_64 random(7);
    const auto check = [](double value) {
        ASSERT_EQ(number_text(value), reference_number_text(value)) << value;
    };
    for (int i = 0; i < 200000; ++i) {
        // Thousandths of every size, up to far beyond the shortcut's limit.
        const std::uint64_t bits = random() % (std::uint64_t{1} << (1 + random() % 62));
        const auto k = static_cast<double>(bits);
        check(k / 1000);
        check(-k / 1000);
        check(round3(k / 997));
        check((k + 0.5) / 1000);
        // Any double at all.
        double any;
        const std::uint64_t other = random();
        std::memcpy(&any, &other, sizeof any);
        check(any);
    }
    for (const double value : {999999999999.999, 1e12, 1e12 - 0.001, 1e12 + 0.001, 0.001, 0.0005,
                               0.0015, 123456789012.345, 999999999999.9995, 4503599627370.496,
                               // Where the whole part gains a digit.
                               9.999, 10.0, 99.999, 100.0, 999.999, 1000.0, 9999.999, 10000.0,
                               99999.999, 100000.0, 999999.999, 1e6, 9999999.999, 1e7, 99999999.999,
                               1e8, 100000001.001, 0.1, 0.01, 0.12, 0.102}) {
        check(value);
        check(std::nextafter(value, 0.0));
        check(std::nextafter(value, kInf));
    }
}

TEST(RoundHalfAway, IsStdRoundToTheBit) {
    const auto same = [](double value) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(round_half_away(value)),
                  std::bit_cast<std::uint64_t>(std::round(value)))
            << value;
    };
    // Halves and their neighbours, the largest double below a half (which
    // adding 0.5 would round up), zeros, the edge of the whole numbers at
    // 2^52, the int64 range and what is not finite.
    for (const double value :
         {0.5, 1.5, 2.5, 1000.5, 0.49999999999999994, 0.0, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1,
          0x1p53 + 2, 9.2233720368547758e18, 1e300, kInf, kNaN, 4503599627370495.5, 1e-320}) {
        for (const double signed_value : {value, -value}) {
            same(signed_value);
            same(std::nextafter(signed_value, 0.0));
            same(std::nextafter(signed_value, kInf));
            same(std::nextafter(signed_value, -kInf));
        }
    }
    std::mt19937_64 random(34);
    std::uniform_real_distribution<double> spread(-1e7, 1e7);
    for (int k = 0; k < 200000; ++k) {
        const double value = spread(random);
        same(value);
        same(std::trunc(value) + 0.5);
        same(std::bit_cast<double>(random()));
    }
}

TEST(Round3, RoundsTheProductHalfAwayFromZero) {
    const struct {
        double value;
        std::string expected;
    } cases[] = {
        {1.0005, "1.001"},                         // product is exactly 1000.5
        {-12.3455, "-12.346"}, {2.0005, "2.001"},  // product lies just above the half
        {18.00049, "18"},      {18.0005, "18.001"},
        {-0.0004, "-0"},  // rounds to zero and keeps its sign
        {0.1 + 0.2, "0.3"},    {kInf, "inf"},
        {kNaN, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(round3(c.value)), c.expected) << c.value;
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
}  // namespace dravel
