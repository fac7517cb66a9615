/*
 * Turns a fault met at a byte offset into what a user can read: a line and column, and one
 * sentence. reader_failure joins the two, taking the position from fault_at and the sentence from
 * describe, which works out the position again for its own wording. Both scan from the start of
 * the text, so they need the same text that the error's offset and views came from. parse_failure
 * is a later step that puts the common prefix before a finished message.
 */
#include "util/xml_fault.h"

#include <charconv>

#include "dravel/convert_document.h"

#include "base/output_text.h"
#include "base/utf8.h"

namespace dravel::xml {
namespace {

// The fault at `offset`, its column counting Unicode scalar values from the last LF.
XmlFault fault_at(ReaderFault kind, std::string_view text, std::size_t offset) {
    XmlFault fault{kind};
    // Bytes of the form 10xxxxxx continue a character and add no column. In "a\nbé<" the '<' is at
    // offset 5: the LF sets the column to 1, b makes it 2, the first byte of é makes it 3 and the
    // second leaves it there. An offset past the end counts as the end.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            ++fault.line;
            fault.column = 1;
        } else if ((b & 0xC0u) != 0x80u) {
            ++fault.column;
        }
    }
    return fault;
}

// "line:column".
std::string position_text(std::string_view text, std::size_t offset) {
    // The kind passed here has no effect, as only the line and column are read.
    const XmlFault fault = fault_at(ReaderFault::end_of_stream, text, offset);
    return integer_text(fault.line) + ":" + integer_text(fault.column);
}

std::string escaped_character(char32_t c) {
    if (c == 0) return "\\0";
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, std::uint32_t{c}, 16);
    return "\\u{" + std::string(digits, result.ptr) + "}";
}

// The character at `offset` as "expected … not '…'" shows it: as written,
// bytes that are not UTF-8 included, unless it is a control character.
std::string shown_character(std::string_view text, std::size_t offset) {
    const CodePoint c = decode_utf8_at(text, offset);
    if (c.value < 0x20 || c.value == 0x7F) return escaped_character(c.value);
    return std::string(text.substr(offset, c.length));
}

}  // namespace

std::string describe(const ReaderError& error, std::string_view text) {
    // Built for every kind, though some cases leave it out; the parser raises those with offset 0,
    // so nothing is scanned for them.
    const std::string at = " at " + position_text(text, error.offset);
    const std::string quoted(error.quoted);
    switch (error.fault) {
        case ReaderFault::end_of_stream: return "unexpected end of stream";
        case ReaderFault::unknown_token: return "unknown token" + at;
        case ReaderFault::invalid_name: return "invalid name token" + at;
        case ReaderFault::expected_text: return "expected '" + quoted + "'" + at;
        case ReaderFault::expected_character:
            return "expected '" + quoted + "' not '" + shown_character(text, error.offset) + "'" +
                   at;
        case ReaderFault::expected_whitespace:
            return "expected a whitespace not '" + shown_character(text, error.offset) + "'" + at;
        case ReaderFault::expected_quote:
            return "expected a quote not '" + shown_character(text, error.offset) + "'" + at;
        case ReaderFault::non_xml_character:
            return "a non-XML character '" +
                   escaped_character(decode_utf8_at(text, error.offset).value) + "' found" + at;
        case ReaderFault::malformed_reference: return "malformed entity reference" + at;
        case ReaderFault::unknown_entity: return "unknown entity reference '" + quoted + "'" + at;
        case ReaderFault::no_root: return "the document does not have a root node";
        case ReaderFault::root_not_closed: return "the root node was opened but never closed";
        case ReaderFault::unescaped_less_than: return "unescaped '<' found" + at;
        case ReaderFault::unexpected_declaration: return "unexpected XML declaration" + at;
        case ReaderFault::doctype: return "XML with DTD detected";
        case ReaderFault::double_hyphen_in_comment: return "comment" + at + " contains '--'";
        case ReaderFault::cdata_end_in_text:
            return "']]>'" + at + " is not allowed inside a character data";
        case ReaderFault::xmlns_uri_declared:
            return "the 'xmlns' URI is used" + at + ", but it must not be declared";
        case ReaderFault::xml_prefix_wrong_uri:
            return "'xml' namespace prefix mapped to wrong URI" + at;
        case ReaderFault::xml_uri_other_prefix:
            return "the 'xml' namespace URI is used for not 'xml' prefix" + at;
        case ReaderFault::namespace_redefined:
            return "namespace '" + quoted + "'" + at + " is already defined";
        case ReaderFault::too_many_namespaces:
            return "more than 2^16 unique namespaces were parsed";
        case ReaderFault::xmlns_prefix_used:
            return "the 'xmlns' prefix is used" + at + ", but it must not be";
        case ReaderFault::too_many_nodes: return "nodes limit reached";
        case ReaderFault::too_many_attributes: return "more than 2^32 attributes were parsed";
        case ReaderFault::duplicate_attribute:
            return "attribute '" + quoted + "'" + at + " is already defined";
        case ReaderFault::unknown_prefix:
            return "an unknown namespace prefix '" + quoted + "'" + at;
        case ReaderFault::unexpected_close_tag: return "unexpected close tag" + at;
        case ReaderFault::close_tag_mismatch:
            return "expected '" + quoted + "' tag, not '" + std::string(error.found) + "'" + at;
    }
    // Reached only by a value that has no case above, since each case returns.
    return {};
}

Error reader_failure(const ReaderError& error, std::string_view text) {
    return fail(fault_at(error.fault, text, error.offset), describe(error, text));
}

Error parse_failure(Error reader_error) {
    // Each call adds the prefix again, so a failure should pass through here once.
    reader_error.text.insert(0, xml_parse_failure);
    reader_error.kind = ErrorKind::xml;
    return reader_error;
}

}  // namespace dravel::xml
