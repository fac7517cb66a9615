#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravel::xml {

// Every way the reader can refuse a text.
enum class ReaderFault : std::uint8_t {
    end_of_stream,
    unknown_token,
    invalid_name,
    expected_text,       // `quoted` is the missing text
    expected_character,  // `quoted` is the character that should stand at `offset`
    expected_whitespace,
    expected_quote,
    non_xml_character,
    malformed_reference,
    unknown_entity,  // `quoted` is the entity's name
    no_root,
    root_not_closed,
    unescaped_less_than,
    unexpected_declaration,
    doctype,
    double_hyphen_in_comment,
    cdata_end_in_text,
    xmlns_uri_declared,
    xml_prefix_wrong_uri,
    xml_uri_other_prefix,
    namespace_redefined,  // `quoted` is the prefix
    too_many_namespaces,
    xmlns_prefix_used,
    too_many_nodes,
    too_many_attributes,
    duplicate_attribute,  // `quoted` is the attribute's local name
    unknown_prefix,       // `quoted` is the prefix
    unexpected_close_tag,
    close_tag_mismatch,  // `quoted` is the open element's name, `found` the close tag's
};

// The first fault met in a text. The views point into that text or at
// literals, and the character a description shows is read from the text at
// `offset`, so the record is only as valid as the text.
struct ReaderError {
    ReaderError(ReaderFault kind, std::size_t at = 0, std::string_view quote = {},
                std::string_view close_name = {})
        : fault(kind), offset(at), quoted(quote), found(close_name) {}

    ReaderFault fault;
    std::size_t offset;       // where the description's "at line:column" points
    std::string_view quoted;  // the text or name the description quotes, if any
    std::string_view found;   // the close tag's name as written, for close_tag_mismatch
};

// The description of `error`, met while reading `text`, as the user reads it:
// for example "unexpected close tag at 3:5".
std::string describe(const ReaderError& error, std::string_view text);

}  // namespace dravel::xml
