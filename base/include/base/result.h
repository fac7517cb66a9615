#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace dravel {

// What went wrong, for a program to decide what to do about it (its exit
// status, a hint, where a job goes) without reading the text, which is the
// user's and may change wording without changing meaning.
enum class ErrorKind : std::uint8_t {
    unspecified,       // nothing has said more than the text
    decoding,          // the input's bytes are no text the converter reads
    xml,               // the XML reader refused the document
    no_panels,         // the document holds no panel of the direction taken
    nothing_selected,  // the barcodes select none of its panels
    input_output,      // a file or folder could not be read or written
    out_of_memory,     // memory ran out
    usage,             // the command line asks for something the program does not do
    refused,           // a write the program will not make (an input as output, a job file)
    findings,          // the findings forbid writing the document
    wrong_direction,   // a document of the other kind for a command that stands for one
};

// Every way the XML reader can refuse a text.
enum class XmlFaultKind : std::uint8_t {
    end_of_stream,
    unknown_token,
    invalid_name,
    expected_text,
    expected_character,
    expected_whitespace,
    expected_quote,
    non_xml_character,
    malformed_reference,
    unknown_entity,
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
    namespace_redefined,
    too_many_namespaces,
    xmlns_prefix_used,
    too_many_nodes,
    too_many_attributes,
    duplicate_attribute,
    unknown_prefix,
    unexpected_close_tag,
    close_tag_mismatch,
};

// The reader's first fault in a document and where it met it, the line and
// column its description gives ("at 3:5"): both count from 1, the column in
// characters from the last line feed, in the decoded text.
struct XmlFault {
    XmlFaultKind kind = XmlFaultKind::end_of_stream;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

// Why the system could not read or write a file or folder, as far as its
// code tells.
enum class IoCause : std::uint8_t {
    other,          // any other code, or none
    not_found,      // no such file or folder
    access_denied,  // the user may not, or another program holds it
    disk_full,      // the disk, or the user's quota on it, is full
    read_only,      // the disk takes no writing
};

// The system's cause of an input or output failure and its own text, which
// ends the failure's text.
struct IoFailure {
    IoCause cause = IoCause::other;
    std::string system_text;
};

// A failure: its text, as it reaches the user, its kind, and what the kind
// knows beyond the text: the reader's fault for ErrorKind::xml, the system's
// cause for ErrorKind::input_output (either may be missing).
struct Error {
    std::string text;
    ErrorKind kind = ErrorKind::unspecified;
    std::variant<std::monostate, XmlFault, IoFailure> cause{};
};

inline Error fail(std::string text) { return Error{std::move(text)}; }
inline Error fail(ErrorKind kind, std::string text) { return Error{std::move(text), kind}; }
inline Error fail(XmlFault fault, std::string text) {
    return Error{std::move(text), ErrorKind::xml, fault};
}
inline Error fail(IoFailure failure, std::string text) {
    return Error{std::move(text), ErrorKind::input_output, std::move(failure)};
}

// Either a value or the error that explains why there is none.
// Fallible operations return this instead of throwing; a result that nobody
// looks at is a failure that nobody reports, hence [[nodiscard]].
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    const std::string& error() const { return std::get<1>(state_).text; }
    ErrorKind error_kind() const { return std::get<1>(state_).kind; }
    const Error& failure() const { return std::get<1>(state_); }
    Error take_error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

// Success without a value, or the error of a failure.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    const std::string& error() const { return error_->text; }
    ErrorKind error_kind() const { return error_->kind; }
    const Error& failure() const { return *error_; }
    Error take_error() && { return std::move(*error_); }

private:
    std::optional<Error> error_;
};

inline Result<void> success() { return {}; }

}  // namespace dravel
