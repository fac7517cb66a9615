#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/output_text.h"
#include "util/values.h"

namespace dravel {

// Writes XML lines straight into a text that the caller has reserved: each
// line after the writer's first starts on a line of its own, indented by a
// given number of spaces. Attribute values are escaped unless the caller
// states that they are plain.
class TagWriter {
public:
    explicit TagWriter(std::string& out) : out_(out) {}

    // Starts a line with `text` as it stands.
    TagWriter& line(std::size_t indent, std::string_view text) {
        if (!first_) out_ += '\n';
        first_ = false;
        out_.append(indent, ' ');
        out_ += text;
        return *this;
    }
    // Starts a line with the start of a tag: "<name".
    TagWriter& open(std::size_t indent, std::string_view name) {
        line(indent, "<");
        out_ += name;
        return *this;
    }
    // ` name="value"` with the value escaped.
    TagWriter& attr(std::string_view name, std::string_view value) {
        if (fits_in_one_piece(name, max_escaped_length(value.size()))) {
            char text[piece_length];
            char* end = write_escaped(start_attribute(text, name), value);
            return end_attribute(text, end);
        }
        start_attribute(name);
        append_escaped(out_, value);
        out_ += '"';
        return *this;
    }
    // ` name="value"` for a value that needs no escaping (a fixed text).
    TagWriter& plain(std::string_view name, std::string_view value) {
        if (fits_in_one_piece(name, value.size())) {
            char text[piece_length];
            char* end = std::copy(value.begin(), value.end(), start_attribute(text, name));
            return end_attribute(text, end);
        }
        start_attribute(name);
        out_ += value;
        out_ += '"';
        return *this;
    }
    // ` name="value"` with the number as number_text writes it.
    TagWriter& number(std::string_view name, double value) {
        if (fits_in_one_piece(name, max_number_text_length)) {
            char text[piece_length];
            char* end = write_number_text(start_attribute(text, name), value);
            return end_attribute(text, end);
        }
        start_attribute(name);
        append_number_text(out_, value);
        out_ += '"';
        return *this;
    }
    TagWriter& integer(std::string_view name, std::integral auto value) {
        return plain(name, integer_text(value));
    }
    // Text as it stands, on the current line: a run of fixed attributes or
    // the tag's end.
    TagWriter& raw(std::string_view text) {
        out_ += text;
        return *this;
    }

    std::string& out() { return out_; }

private:
    // An attribute is assembled on the stack and appended in one piece when
    // it is short, as nearly all are: appending its five parts one by one
    // cost more than making them.
    static constexpr std::size_t piece_length = 512;
    static bool fits_in_one_piece(std::string_view name, std::size_t value_room) {
        return name.size() + value_room + 4 <= piece_length;
    }
    static char* start_attribute(char* out, std::string_view name) {
        *out++ = ' ';
        out = std::copy(name.begin(), name.end(), out);
        *out++ = '=';
        *out++ = '"';
        return out;
    }
    TagWriter& end_attribute(char* text, char* end) {
        *end++ = '"';
        out_.append(text, end);
        return *this;
    }
    void start_attribute(std::string_view name) {
        out_ += ' ';
        out_ += name;
        out_.append("=\"", 2);
    }

    std::string& out_;
    bool first_ = true;
};

}  // namespace dravel
