#include "util/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/text_rules.h"

namespace dravel {
namespace {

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
