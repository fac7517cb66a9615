#pragma once

#include <string>
#include <string_view>

namespace dravel {

// Text decoded from a legacy or UTF-16 byte sequence. Each malformed sequence
// became U+FFFD, and `malformed` tells whether there was any.
struct DecodedText {
    std::string text;
    bool malformed = false;
};

// The WHATWG decoders, without byte-order-mark handling. GBK is decoded by
// the gb18030 decoder, four-byte sequences included.
DecodedText decode_gbk(std::string_view bytes);
DecodedText decode_utf16le(std::string_view bytes);
DecodedText decode_utf16be(std::string_view bytes);

}  // namespace dravel
