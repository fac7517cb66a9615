#include "util/values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "util/text_rules.h"

namespace dravel {
namespace {

// Shortest round-trip digits of a finite positive value, and the exponent e
// with value = 0.d1d2...dn × 10^e.
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

ShortestDigits shortest_digits(double magnitude) {
    // "d.ddddde±xx": the scientific form carries the shortest digits without
    // the wrong tail digits that the fixed form prints for large values.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific);
    (void)error;  // cannot fail with this buffer
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e_pos = text.find('e');
    ShortestDigits result;
    for (char c : text.substr(0, e_pos)) {
        if (c != '.') result.digits.push_back(c);
    }
    std::string_view exponent_text = text.substr(e_pos + 1);
    if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int scientific_exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(),
                    scientific_exponent);
    result.exponent = scientific_exponent + 1;
    return result;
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

std::string number_text(double value) {
    if (std::isnan(value)) return "NaN";
    std::string text = std::signbit(value) ? "-" : "";
    double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) return text + "inf";
    if (magnitude == 0) return text + "0";

    ShortestDigits shortest = shortest_digits(magnitude);
    const std::string& digits = shortest.digits;
    const int n = static_cast<int>(digits.size());
    const int e = shortest.exponent;
    if (e <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-e), '0');
        text += digits;
    } else if (e < n) {
        text.append(digits, 0, static_cast<std::size_t>(e));
        text += '.';
        text.append(digits, static_cast<std::size_t>(e));
    } else {
        text += digits;
        text.append(static_cast<std::size_t>(e - n), '0');
    }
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

std::string escape_attr(std::string_view text) {
    // One pass equals the three replacements in turn: "&" is replaced first,
    // so the "&" of "&quot;" and "&lt;" is never escaped again.
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            case '<': escaped += "&lt;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace dravel
