#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace dravel {

// The text of an input file. Input that already is UTF-8 is not copied: the
// text is then a view of the caller's bytes, which must outlive it.
class InputText {
public:
    static InputText unchanged(std::string_view bytes) { return InputText(bytes); }
    static InputText converted(std::string text) { return InputText(std::move(text)); }

    std::string_view text() const {
        return is_converted_ ? std::string_view(converted_) : unchanged_;
    }

private:
    explicit InputText(std::string_view bytes) : unchanged_(bytes) {}
    explicit InputText(std::string text) : converted_(std::move(text)), is_converted_(true) {}

    std::string_view unchanged_;
    std::string converted_;
    bool is_converted_ = false;
};

// Turns the raw bytes of an input file into UTF-8 text: UTF-8 with a mark,
// plain UTF-8 holding a "<", UTF-16 with a mark, else GBK (WHATWG gb18030).
Result<InputText> decode_input_text(std::string_view bytes);

}  // namespace dravel
