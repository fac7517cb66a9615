#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravel::view {

// Writes the page's data as compact JSON into a string, value after value;
// the commas between the members of an object or an array go in by
// themselves. Texts go through append_json_string, so that no text can end
// the page's <script> element; numbers are written as the drawing writes
// them (svg_number), counts and positions as integers.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the open object.
    void key(std::string_view name);

    void text(std::string_view value);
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
    void integer(std::size_t value);
    void number(double value);

private:
    void before_value();

    std::string& out_;
    bool after_value_ = false;  // a value ends just before: the next one needs a comma
};

}  // namespace dravel::view
