#include "util/decode_input.h"

#include <optional>

#include "util/charset_decoders.h"
#include "util/utf8.h"

namespace dravel {

Result<std::string> decode_input(std::string_view bytes) {
    // A UTF-8 mark settles the encoding: no other one is tried.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        std::string_view rest = bytes.substr(3);
        if (std::optional<std::string> error = utf8_error(rest)) return fail(std::move(*error));
        return std::string(rest);
    }

    // The UTF-8 verdict on the whole input also decides the fallback after a
    // failed decode, so it is taken once.
    const std::optional<std::string> utf8_fault = utf8_error(bytes);
    if (!utf8_fault && bytes.find('<') != std::string_view::npos) return std::string(bytes);

    DecodedText decoded;
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = decode_utf16le(bytes.substr(2));
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = decode_utf16be(bytes.substr(2));
    } else {
        decoded = decode_gbk(bytes);
    }
    if (!decoded.malformed) return std::move(decoded.text);

    if (!utf8_fault) return std::string(bytes);
    return fail("无法解码输入 XML: " + *utf8_fault);
}

}  // namespace dravel
