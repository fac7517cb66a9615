#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace dravel::xml {

inline constexpr std::uint32_t no_element = 0xFFFFFFFFu;

// An attribute as written. Documents hold many millions of them, so the name
// is kept as its local part with the length of the prefix that stands before
// it (names are shorter than 2^32 - 1 bytes; the reader rejects longer ones).
struct Attribute {
    const char* local = nullptr;
    std::uint32_t local_size = 0;
    std::uint32_t prefix_field = 0;  // 0 without a colon, else the prefix's length + 1
    std::string_view value;          // references resolved, TAB/LF/CR turned into spaces

    std::string_view local_name() const { return {local, local_size}; }
    // Empty when the attribute has none; then it starts where the name does.
    std::string_view prefix() const {
        if (prefix_field == 0) return local_name().substr(0, 0);
        return {local - prefix_field, prefix_field - 1};
    }
};

struct Element {
    std::string_view prefix;  // empty when the element has none (":plate" too)
    std::string_view local_name;
    std::uint32_t parent = no_element;
    std::uint32_t first_child = no_element;   // first child element
    std::uint32_t next_sibling = no_element;  // next sibling element
    std::uint32_t end = 0;                    // one past the last descendant
    std::uint32_t first_attribute = 0;        // index into Document::attributes
    std::uint32_t attribute_count = 0;
};

// A read-only element tree. `elements` is in document order, so the
// descendants of elements[i] are exactly elements[i + 1 .. end). Views point
// into the parsed text (which the caller keeps alive) or into `storage`.
struct Document {
    std::vector<Element> elements;
    std::vector<Attribute> attributes;
    std::deque<std::string> storage;  // values that normalisation had to rewrite
};

// Parses UTF-8 text. On failure the error is the reader's description alone,
// for example "unexpected close tag at 3:5" (no "XML 解析失败" prefix).
Result<Document> parse_document(std::string_view text);

}  // namespace dravel::xml
