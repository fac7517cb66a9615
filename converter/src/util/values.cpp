#include "util/values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "util/text_rules.h"

namespace dravel {
namespace {

// Appends the shortest round-trip digits of a finite positive value in
// positional notation. The scientific form carries those digits without the
// wrong tail digits that the fixed form prints for large values.
void append_shortest_digits(std::string& out, double magnitude) {
    // At most 17 digits, a point and "e-324".
    char buffer[48];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                            std::chars_format::scientific);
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
        out += "0.";
        out.append(static_cast<std::size_t>(-e), '0');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (e < n) {
        out.append(digits, static_cast<std::size_t>(e));
        out += '.';
        out.append(digits + e, static_cast<std::size_t>(n - e));
    } else {
        out.append(digits, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(e - n), '0');
    }
}

// Most values are whole thousandths (every rounded coordinate is). When the
// magnitude is the double nearest to k/1000 with k below 10^15, the decimal
// k/1000 has at most 15 significant digits; distinct decimals of at most 15
// digits never round to the same double, so k/1000 is the shortest
// round-trip text and can be written from the integer k directly.
bool append_thousandths(std::string& out, double magnitude) {
    if (!(magnitude < 1e12)) return false;
    const double scaled = std::round(magnitude * 1000);
    if (scaled / 1000 != magnitude) return false;
    const auto thousandths = static_cast<std::uint64_t>(scaled);
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, thousandths / 1000).ptr;
    std::uint64_t fraction = thousandths % 1000;
    if (fraction != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + fraction / 100);
        fraction %= 100;
        if (fraction != 0) {
            *end++ = static_cast<char>('0' + fraction / 10);
            fraction %= 10;
            if (fraction != 0) *end++ = static_cast<char>('0' + fraction);
        }
    }
    out.append(buffer, end);
    return true;
}

// Splits at every ",", reading the first three parts as numbers; nothing when
// there are fewer than three parts.
std::optional<Triple> parse_triple(std::string_view text, const Triple& defaults) {
    text = trim_text(text);
    while (!text.empty() && text.front() == '(') text.remove_prefix(1);
    while (!text.empty() && text.back() == ')') text.remove_suffix(1);

    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 3) {
        std::size_t comma = text.find(',', start);
        parts[count++] = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 3) return std::nullopt;

    auto read = [](std::string_view part, double fallback) {
        return parse_number(trim_text(part)).value_or(fallback);
    };
    return Triple{read(parts[0], defaults.x), read(parts[1], defaults.y), read(parts[2], defaults.z)};
}

}  // namespace

void append_number_text(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::signbit(value)) out += '-';
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
        out += "inf";
    } else if (magnitude == 0) {
        out += '0';
    } else if (!append_thousandths(out, magnitude)) {
        append_shortest_digits(out, magnitude);
    }
}

std::string number_text(double value) {
    std::string text;
    append_number_text(text, value);
    return text;
}

double round3(double value) { return std::round(value * 1000) / 1000; }

std::int64_t key3(double value) { return saturate_to_int64(std::round(value * 1000)); }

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

std::string escape_attr(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    append_escaped(escaped, text);
    return escaped;
}

}  // namespace dravel
