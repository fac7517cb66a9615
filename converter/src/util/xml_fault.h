#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace dravel::xml {

// Every way the reader can refuse a text: the kinds an Error of kind xml
// carries. Those whose description quotes something keep it in `quoted`:
// expected_text (the missing text), expected_character (the character that
// should stand at `offset`), unknown_entity (the entity's name),
// namespace_redefined and unknown_prefix (the prefix), duplicate_attribute
// (the attribute's local name) and close_tag_mismatch (the open element's
// name, and the close tag's in `found`).
using ReaderFault = XmlFaultKind;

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

// The reader's failure: the description, kind xml, and the fault with its
// line and column.
Error reader_failure(const ReaderError& error, std::string_view text);

// A reader's failure as the entry reports it: its text after "XML 解析失败: ",
// its fault kept. Any other failure of a reading step is given the kind xml.
Error parse_failure(Error reader_error);

}  // namespace dravel::xml
