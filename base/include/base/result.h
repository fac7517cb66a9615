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

// A failure: its text, as it reaches the user, and its kind.
struct Error {
    std::string text;
    ErrorKind kind = ErrorKind::unspecified;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }
inline Error fail(ErrorKind kind, std::string text) { return Error{std::move(text), kind}; }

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
