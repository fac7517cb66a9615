#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace dravel {

// The text of a failure, as it reaches the user.
struct Error {
    std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

// Either a value or the error text that explains why there is none.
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
    Error take_error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

// Success without a value, or the error text of a failure.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    const std::string& error() const { return error_->text; }
    Error take_error() && { return std::move(*error_); }

private:
    std::optional<Error> error_;
};

inline Result<void> success() { return {}; }

}  // namespace dravel
