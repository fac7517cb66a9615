#include "util/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/text_rules.h"

namespace dravel {
namespace {

// Writes the shortest round-trip digits of a finite positive value in
// positional notation. The scientific form carries those digits without the
// wrong tail digits that the fixed form prints for large values.
[[gnu::noinline]] char* write_shortest_digits(char* out, double magnitude) {
    // At most 17 digits, a point and "e-324".
    char buffer[48];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    (void)error;  // cannot fail with this buffer
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e_pos = text.find('e');
    char digits[24];
    int n = 0;
    for (const char c : text.substr(0, e_pos)) {
        if (c != '.') digits[n++] = c;
    }
    std::string_view exponent_text = text.substr(e_pos + 1);
    if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int scientific_exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(),
                    scientific_exponent);
    // value = 0.d1d2...dn × 10^e
    const int e = scientific_exponent + 1;
    if (e <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -e, '0');
        out = std::copy_n(digits, n, out);
    } else if (e < n) {
        out = std::copy_n(digits, e, out);
        *out++ = '.';
        out = std::copy_n(digits + e, n - e, out);
    } else {
        out = std::copy_n(digits, n, out);
        out = std::fill_n(out, e - n, '0');
    }
    return out;
}

// The digits of a whole number below 10^12, as std::to_chars writes them;
// nearly all are below 10^8 and go two digits at a time without a call.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
[[gnu::always_inline]] inline char* put_pair(char* out, std::uint64_t pair) {
    std::memcpy(out, digit_pairs + 2 * pair, 2);
    return out + 2;
}
// Below 10^4, without leading zeros.
[[gnu::always_inline]] inline char* write_below_10000(char* out, std::uint64_t whole) {
    if (whole < 10) {
        *out = static_cast<char>('0' + whole);
        return out + 1;
    }
    if (whole < 100) return put_pair(out, whole);
    const std::uint64_t high = whole / 100;
    if (high < 10) {
        *out++ = static_cast<char>('0' + high);
    } else {
        out = put_pair(out, high);
    }
    return put_pair(out, whole % 100);
}
char* write_whole(char* out, std::uint64_t whole) {
    if (whole < 10000) return write_below_10000(out, whole);
    if (whole >= 100000000) return std::to_chars(out, out + 24, whole).ptr;
    const std::uint64_t low = whole % 10000;
    out = write_below_10000(out, whole / 10000);
    out = put_pair(out, low / 100);
    return put_pair(out, low % 100);
}

// ".ddd" without its trailing zeros for every remainder of thousandths (an
// empty text for 0), four bytes each, and how many of them count.
struct FractionTexts {
    char text[1000][4] = {};
    unsigned char length[1000] = {};
};
constexpr FractionTexts make_fraction_texts() {
    FractionTexts texts;
    for (int fraction = 1; fraction < 1000; ++fraction) {
        char* text = texts.text[fraction];
        text[0] = '.';
        text[1] = static_cast<char>('0' + fraction / 100);
        text[2] = static_cast<char>('0' + fraction / 10 % 10);
        text[3] = static_cast<char>('0' + fraction % 10);
        unsigned char length = 4;
        while (text[length - 1] == '0') --length;
        texts.length[fraction] = length;
    }
    return texts;
}
constexpr FractionTexts fraction_texts = make_fraction_texts();

// Most values are whole thousandths (every rounded coordinate is). When the
// magnitude is the double nearest to k/1000 with k below 10^15, the decimal
// k/1000 has at most 15 significant digits; distinct decimals of at most 15
// digits never round to the same double, so k/1000 is the shortest
// round-trip text and can be written from the integer k directly.
char* write_thousandths(char* out, double magnitude) {
    if (!(magnitude < 1e12)) return nullptr;
    // Any nearby integer serves as the candidate: the test below decides.
    // Below 10^15 + 1 it fits a signed integer, whose conversions are single
    // instructions.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): exactness is checked below
    const auto thousandths = static_cast<std::int64_t>(magnitude * 1000 + 0.5);
    if (static_cast<double>(thousandths) / 1000 != magnitude) return nullptr;
    const auto whole = static_cast<std::uint64_t>(thousandths) / 1000;
    out = write_whole(out, whole);
    const auto fraction =
        static_cast<std::size_t>(static_cast<std::uint64_t>(thousandths) - whole * 1000);
    // The caller's room (max_number_text_length) takes all four bytes.
    std::memcpy(out, fraction_texts.text[fraction], 4);
    return out + fraction_texts.length[fraction];
}

// Nearly every point is written "(x,y,z)" with plain numbers: read in one
// pass, it gives what the general way below gives; any other text gives
// nothing here and takes that way.
std::optional<Triple> parse_plain_triple(std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    double values[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos && k < 2) return std::nullopt;
        const std::optional<double> value = parse_plain_number(text.substr(0, comma));
        if (!value) return std::nullopt;
        values[k] = *value;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return Triple{values[0], values[1], values[2]};
}

// Splits at every ",", reading the first three parts as numbers; nothing when
// there are fewer than three parts.
std::optional<Triple> parse_triple(std::string_view text, const Triple& defaults) {
    if (const std::optional<Triple> plain = parse_plain_triple(text)) return plain;
    text = trim_text(text);
    while (!text.empty() && text.front() == '(') text.remove_prefix(1);
    while (!text.empty() && text.back() == ')') text.remove_suffix(1);

    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 3) {
        std::size_t comma = text.find(',', start);
        parts[count++] =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 3) return std::nullopt;

    auto read = [](std::string_view part, double fallback) {
        return parse_number(trim_text(part)).value_or(fallback);
    };
    return Triple{read(parts[0], defaults.x), read(parts[1], defaults.y),
                  read(parts[2], defaults.z)};
}

// A double-double: the unevaluated sum hi + lo with |lo| <= ulp(hi) / 2.
struct DoubleDouble {
    double hi = 0;
    double lo = 0;
};

DoubleDouble two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    const double a_part = sum - b_part;
    return {sum, (a - a_part) + (b - b_part)};
}

DoubleDouble add(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble sum = two_sum(a.hi, b.hi);
    const DoubleDouble tail = two_sum(a.lo, b.lo);
    DoubleDouble result = two_sum(sum.hi, sum.lo + tail.hi);
    return two_sum(result.hi, result.lo + tail.lo);
}

DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
    const double product = a.hi * b.hi;
    const double error = std::fma(a.hi, b.hi, -product);
    return two_sum(product, error + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble divide(DoubleDouble a, double divisor) {
    const double q1 = a.hi / divisor;
    const double product = q1 * divisor;
    const double error = std::fma(q1, divisor, -product);
    const double remainder = ((a.hi - product) - error) + a.lo;
    return two_sum(q1, remainder / divisor);
}

// 1 - x2/((n)(n+1)) (1 - x2/((n+2)(n+3)) (1 - ...)): the Taylor series of
// sin(r)/r (first = 2) or cos(r) (first = 1) in x2 = r², far past the
// precision of a double for |r| <= π/4.
DoubleDouble taylor_factor(DoubleDouble x2, int first) {
    DoubleDouble sum{1, 0};
    for (int n = first + 30; n >= first; n -= 2) {
        const DoubleDouble term = divide(multiply(x2, sum), static_cast<double>(n) * (n + 1));
        sum = add({1, 0}, {-term.hi, -term.lo});
    }
    return sum;
}

SineCosine reduced_sine_cosine(double angle) {
    // π/2 as the sum of three doubles.
    constexpr double half_pi[] = {1.5707963267948966, 6.123233995736766e-17,
                                  -1.4973849048591698e-33};
    const double k = std::nearbyint(angle / half_pi[0]);
    // r = angle - k π/2, exact to about 2^-100 relative even next to a zero.
    DoubleDouble r{angle, 0};
    for (double part : half_pi) {
        const double product = k * part;
        const double error = std::fma(k, part, -product);
        r = add(r, {-product, -error});
    }
    const DoubleDouble x2 = multiply(r, r);
    const double sine = multiply(r, taylor_factor(x2, 2)).hi;
    const double cosine = taylor_factor(x2, 1).hi;
    switch (static_cast<int>(std::fmod(k, 4.0) + 4) % 4) {
        case 0: return {sine, cosine};
        case 1: return {cosine, -sine};
        case 2: return {-sine, -cosine};
        default: return {-cosine, sine};
    }
}

}  // namespace

SineCosine correctly_rounded_sine_cosine(double angle) {
    if (!(std::fabs(angle) < 1e6)) return {std::sin(angle), std::cos(angle)};
    // sin(x) rounds to x and cos(x) to 1 here; the series would lose the sign of -0.
    if (std::fabs(angle) < 0x1p-27) return {angle, 1};
    return reduced_sine_cosine(angle);
}

SineCosine sine_cosine(double angle) {
    SineCosine result{std::sin(angle), std::cos(angle)};
#ifdef _WIN32
    // Away from the zeros the reduction error of the x87 π stays far below
    // half an ulp of the result.
    constexpr double near_zero = 0x1p-5;
    if (std::fabs(result.sine) < near_zero || std::fabs(result.cosine) < near_zero) {
        const SineCosine exact = correctly_rounded_sine_cosine(angle);
        if (std::fabs(result.sine) < near_zero) result.sine = exact.sine;
        if (std::fabs(result.cosine) < near_zero) result.cosine = exact.cosine;
    }
#endif
    return result;
}

char* write_number_text(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (std::signbit(value) && !std::isnan(value)) *out++ = '-';
    // Whole thousandths, zero among them, first: nearly every value is one.
    if (char* end = write_thousandths(out, magnitude)) return end;
    if (std::isnan(value)) return std::copy_n("NaN", 3, out);
    if (std::isinf(magnitude)) return std::copy_n("inf", 3, out);
    return write_shortest_digits(out, magnitude);
}

void append_number_text(std::string& out, double value) {
    char buffer[max_number_text_length];
    out.append(buffer, write_number_text(buffer, value));
}

std::string number_text(double value) {
    std::string text;
    append_number_text(text, value);
    return text;
}

double round3(double value) { return round_half_away(value * 1000) / 1000; }

std::int64_t key3(double value) { return saturate_to_int64(round_half_away(value * 1000)); }

std::int64_t saturate_to_int64(double value) {
    if (std::isnan(value)) return 0;
    // ±2^63 are exact doubles; everything strictly between truncates into range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int32_t saturate_to_int32(double value) {
    if (std::isnan(value)) return 0;
    double truncated = std::trunc(value);
    if (truncated >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (truncated <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

Triple parse_point3(std::string_view text) {
    return parse_triple(text, Triple{0, 0, 0}).value_or(Triple{0, 0, 0});
}

Triple parse_vector3(std::string_view text) {
    const Triple axis{0, 0, 1};
    if (text.empty()) return axis;
    return parse_triple(text, axis).value_or(axis);
}

void append_escaped(std::string& out, std::string_view text) {
    // One pass equals the three replacements in turn: "&" is replaced first,
    // so the "&" of "&quot;" and "&lt;" is never escaped again.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        switch (text[i]) {
            case '&': replacement = "&amp;"; break;
            case '"': replacement = "&quot;"; break;
            case '<': replacement = "&lt;"; break;
            default: continue;
        }
        out.append(text.data() + run, i - run);
        out += replacement;
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

char* write_escaped(char* out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out = std::copy_n("&amp;", 5, out); break;
            case '"': out = std::copy_n("&quot;", 6, out); break;
            case '<': out = std::copy_n("&lt;", 4, out); break;
            default: *out++ = c; break;
        }
    }
    return out;
}

std::string escape_attr(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    append_escaped(escaped, text);
    return escaped;
}

}  // namespace dravel
