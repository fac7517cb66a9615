#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/json_text.h"
#include "base/number_text.h"

namespace dravel {

// Writes compact JSON into a string, value after value (the preview's page
// data); the commas between the members of an object or an array go in by
// themselves. Texts go through append_json_string, so that no text can end
// a page's <script> element; numbers are written as the drawing writes them
// (svg_number), counts and positions as integers.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    // The small steps are inline: a page of thousands of panels takes
    // millions of them.
    void begin_object() {
        before_value();
        out_ += '{';
    }
    void end_object() {
        out_ += '}';
        after_value_ = true;
    }
    void begin_array() {
        before_value();
        out_ += '[';
    }
    void end_array() {
        out_ += ']';
        after_value_ = true;
    }
    // The name of the next member of the open object.
    void key(std::string_view name) {
        quoted(name, ':');
        after_value_ = false;
    }

    void text(std::string_view value) {
        quoted(value, '\0');
        after_value_ = true;
    }
    // A text that `write(std::string&)` appends straight to the output, for
    // texts that need no escape (the drawing's paths: digits, signs, points,
    // commas, spaces, M and Z) and are long enough that a copy costs.
    template <class Write>
    void plain_text(Write&& write) {
        before_value();
        out_ += '"';
        write(out_);
        out_ += '"';
        after_value_ = true;
    }
    // Counts, positions, kinds and 0/1 flags: the page's integers are never negative.
    void integer(std::size_t value) {
        before_value();
        char buffer[24];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, static_cast<std::size_t>(written.ptr - buffer));
        after_value_ = true;
    }
    void number(double value) {
        before_value();
        append_svg_number(out_, value);
        after_value_ = true;
    }
    // Numbers one after another, formatted together and appended at once:
    // the drawing's points.
    void numbers(const double* values, std::size_t count) {
        char text[16 * (svg_number_room + 1)];
        char* at = text;
        for (std::size_t i = 0; i < count; ++i) {
            if (text + sizeof text - at < static_cast<std::ptrdiff_t>(svg_number_room + 1)) {
                out_.append(text, static_cast<std::size_t>(at - text));
                at = text;
            }
            if (after_value_) *at++ = ',';
            at = write_svg_number(at, values[i]);
            after_value_ = true;
        }
        out_.append(text, static_cast<std::size_t>(at - text));
    }

private:
    // Whether append_json_string would write `text` as it stands: nothing
    // but printable ASCII, without quote, backslash or "<". A table answers
    // for each byte in one step.
    static constexpr std::array<bool, 256> plain_bytes = [] {
        std::array<bool, 256> plain{};
        for (std::size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = true;
        plain['"'] = false;
        plain['\\'] = false;
        plain['<'] = false;
        return plain;
    }();

    static bool is_plain(std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return plain_bytes[static_cast<unsigned char>(c)]; });
    }

    // `text` as a JSON string, then `then` unless it is '\0'. Most of the
    // page's texts are short and plain (keys, numbers, attribute names), and
    // go in with their comma and quotes in one append.
    void quoted(std::string_view text, char then) {
        char buffer[64];
        if (text.size() <= sizeof buffer - 4 && is_plain(text)) {
            char* at = buffer;
            if (after_value_) *at++ = ',';
            *at++ = '"';
            at = std::copy(text.begin(), text.end(), at);
            *at++ = '"';
            if (then != '\0') *at++ = then;
            out_.append(buffer, static_cast<std::size_t>(at - buffer));
            return;
        }
        before_value();
        append_json_string(out_, text);
        if (then != '\0') out_ += then;
    }

    void before_value() {
        if (after_value_) out_ += ',';
        after_value_ = false;
    }

    std::string& out_;
    bool after_value_ = false;  // a value ends just before: the next one needs a comma
};

}  // namespace dravel
