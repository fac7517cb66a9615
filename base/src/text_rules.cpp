#include "base/text_rules.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace dravel {
namespace {

// The multi-byte White_Space characters, as UTF-8.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",      // U+0085
    "\xC2\xA0",      // U+00A0
    "\xE1\x9A\x80",  // U+1680
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A",  // U+2000..U+200A
    "\xE2\x80\xA8",  // U+2028
    "\xE2\x80\xA9",  // U+2029
    "\xE2\x80\xAF",  // U+202F
    "\xE2\x81\x9F",  // U+205F
    "\xE3\x80\x80",  // U+3000
};

bool is_ascii_space(char c) { return (c >= '\t' && c <= '\r') || c == ' '; }

// Byte length of the white-space character that starts `text`, 0 if none.
std::size_t leading_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.front())) return 1;
    // Every wide space starts with one of the lead bytes C2, E1, E2 or E3.
    if (static_cast<unsigned char>(text.front()) < 0xC2) return 0;
    for (std::string_view space : kWideSpaces) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

// Byte length of the white-space character that ends `text`, 0 if none.
// Every wide space starts with a lead byte, so a match at the end is always
// a whole character.
std::size_t trailing_space_length(std::string_view text) {
    if (text.empty()) return 0;
    if (is_ascii_space(text.back())) return 1;
    // ... and ends with a continuation byte.
    if (static_cast<unsigned char>(text.back()) < 0x80) return 0;
    for (std::string_view space : kWideSpaces) {
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Shape of a decimal number that passed the grammar check.
struct DecimalShape {
    std::string_view integer_digits;
    std::string_view fraction_digits;
    bool exponent_negative = false;
    std::string_view exponent_digits;
};

// Digits, an optional "." with digits, an optional exponent; at least one
// mantissa digit. Nothing else may follow.
std::optional<DecimalShape> match_decimal(std::string_view text) {
    DecimalShape shape;
    std::size_t pos = 0;
    auto digits_from = [&](std::size_t start) {
        std::size_t end = start;
        while (end < text.size() && is_digit(text[end])) ++end;
        return end;
    };
    std::size_t end = digits_from(pos);
    shape.integer_digits = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == '.') {
        end = digits_from(pos + 1);
        shape.fraction_digits = text.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    if (shape.integer_digits.empty() && shape.fraction_digits.empty()) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            shape.exponent_negative = text[pos] == '-';
            ++pos;
        }
        end = digits_from(pos);
        if (end == pos) return std::nullopt;
        shape.exponent_digits = text.substr(pos, end - pos);
        pos = end;
    }
    if (pos != text.size()) return std::nullopt;
    return shape;
}

// Whether a decimal that does not fit a double is too large (rather than too
// small): its leading non-zero digit stands at a positive power of ten.
bool is_above_one(const DecimalShape& shape) {
    constexpr long long kCap = 1'000'000'000'000LL;
    long long exponent = 0;
    for (char c : shape.exponent_digits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > kCap) {
            exponent = kCap;
            break;
        }
    }
    if (shape.exponent_negative) exponent = -exponent;

    long long magnitude = 0;  // power of ten just above the leading digit
    std::size_t first = shape.integer_digits.find_first_not_of('0');
    if (first != std::string_view::npos) {
        magnitude = static_cast<long long>(shape.integer_digits.size() - first);
    } else {
        std::size_t in_fraction = shape.fraction_digits.find_first_not_of('0');
        if (in_fraction == std::string_view::npos) return false;  // zero
        magnitude = -static_cast<long long>(in_fraction);
    }
    return magnitude + exponent > 0;
}

// Plain decimals of at most 15 digits without an exponent, the form nearly
// every number of a panel list takes: the digits make an integer below 2^53
// and the divisor a power of ten up to 10^15, both exact doubles, so one
// division rounds exactly once, to the double nearest to the decimal value.
// Inlined into its two callers: a call cost a fifth of reading a number.
[[gnu::always_inline]] inline std::optional<double> parse_plain_decimal(std::string_view body) {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = body.data();
    const char* const end = p + body.size();
    // Wraps harmlessly past 19 digits: more than 15 are refused below.
    std::uint64_t mantissa = 0;
    const auto read_digits = [&] {
        const char* const first = p;
        for (; p != end; ++p) {
            const auto digit = static_cast<unsigned char>(*p - '0');
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
        return static_cast<std::size_t>(p - first);
    };
    const std::size_t integer_digits = read_digits();
    std::size_t fraction_digits = 0;
    if (p != end && *p == '.') {
        ++p;
        fraction_digits = read_digits();
    }
    const std::size_t digits = integer_digits + fraction_digits;
    if (p != end || digits == 0 || digits > 15) return std::nullopt;
    return static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
}

// The sign, if any, and what follows it.
struct SignedText {
    bool negative = false;
    std::string_view body;
};

SignedText split_sign(std::string_view text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return {false, text};
    return {text.front() == '-', text.substr(1)};
}

}  // namespace

std::string_view trim_text(std::string_view text) {
    while (std::size_t n = leading_space_length(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

std::optional<double> parse_plain_number(std::string_view text) {
    const auto [negative, body] = split_sign(text);
    const std::optional<double> plain = parse_plain_decimal(body);
    if (!plain) return std::nullopt;
    return negative ? -*plain : *plain;
}

std::optional<double> parse_number(std::string_view text) {
    const auto [negative, body] = split_sign(text);
    if (const std::optional<double> plain = parse_plain_decimal(body)) {
        return negative ? -*plain : *plain;
    }

    if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
        double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (equals_ignoring_ascii_case(body, "nan")) {
        double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }

    std::optional<DecimalShape> shape = match_decimal(body);
    if (!shape) return std::nullopt;

    // from_chars rounds correctly but takes no "+" sign; the grammar is
    // already settled, so it only has to supply the value.
    double value = 0;
    auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (end != body.data() + body.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        value = is_above_one(*shape) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 - (c - '0');
        if (value < kMin) return std::nullopt;
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    }
    return true;
}

std::string join_lines(const std::vector<std::string>& lines, std::string_view separator) {
    std::string joined;
    if (lines.empty()) return joined;
    std::size_t size = separator.size() * (lines.size() - 1);
    for (const std::string& line : lines) size += line.size();
    joined.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) joined.append(separator);
        joined.append(lines[i]);
    }
    return joined;
}

}  // namespace dravel
