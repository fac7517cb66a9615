#include "entry/decode_input.h"

#include "dravel/convert_document.h"

#include <optional>

#include "base/utf8.h"
#include "util/charset_decoders.h"

namespace dravel {

Result<InputText> decode_input_text(std::string_view bytes) {
    // A UTF-8 mark settles the encoding: no other one is tried.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        std::string_view rest = bytes.substr(3);
        if (Result<void> checked = check_utf8(rest); !checked)
            return fail(ErrorKind::decoding, checked.error());
        return InputText::unchanged(rest);
    }

    // The UTF-8 verdict on the whole input also decides the fallback after a
    // failed decode, so it is taken once.
    const Result<void> utf8 = check_utf8(bytes);
    if (utf8 && bytes.find('<') != std::string_view::npos) return InputText::unchanged(bytes);

    DecodedText decoded;
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = decode_utf16le(bytes.substr(2));
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = decode_utf16be(bytes.substr(2));
    } else {
        decoded = decode_gbk(bytes);
    }
    if (!decoded.malformed) return InputText::converted(std::move(decoded.text));

    if (utf8) return InputText::unchanged(bytes);
    return fail(ErrorKind::decoding, "无法解码输入 XML: " + utf8.error());
}

Result<std::string> decode_input(std::string_view bytes) {
    auto decoded = decode_input_text(bytes);
    if (!decoded) return std::move(decoded).take_error();
    return std::string(decoded.value().text());
}

}  // namespace dravel
