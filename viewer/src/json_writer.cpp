/*
 * Appends JSON to the caller's string, with one flag instead of a stack deciding the commas: a
 * finished value or closed container sets it, and the next key or value uses it up.
 */
#include "json_writer.h"

#include <cstdint>

#include "base/json_text.h"
#include "base/output_text.h"
#include "html_text.h"

namespace dravel::view {

void JsonWriter::before_value() {
    if (after_value_) out_ += ',';
    after_value_ = false;
}

// The flag stays clear after the bracket, so the first member gets no comma.
void JsonWriter::begin_object() {
    before_value();
    out_ += '{';
}

void JsonWriter::end_object() {
    out_ += '}';
    after_value_ = true;
}

void JsonWriter::begin_array() {
    before_value();
    out_ += '[';
}

void JsonWriter::end_array() {
    out_ += ']';
    after_value_ = true;
}

// Leaves the flag clear, so the value follows the colon directly: after 1, key b gives 1,"b": and
// then its value.
void JsonWriter::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_ += ':';
}

void JsonWriter::text(std::string_view value) {
    before_value();
    append_json_string(out_, value);
    after_value_ = true;
}

void JsonWriter::integer(std::size_t value) {
    before_value();
    out_ += integer_text(static_cast<std::int64_t>(value));
    after_value_ = true;
}

// NaN comes out as 0 and infinities as plus or minus 1000000000, since JSON can write neither.
void JsonWriter::number(double value) {
    before_value();
    append_svg_number(out_, value);
    after_value_ = true;
}

}  // namespace dravel::view
