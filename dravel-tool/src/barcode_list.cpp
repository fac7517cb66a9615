#include "tool/barcode_list.h"

#include "base/text_rules.h"
#include "base/utf8.h"
#include "dravel/convert_document.h"

namespace dravel::tool {

namespace {

enum class ZeroBytes { none, little_endian, big_endian, scattered };

// Where a text's zero bytes stand. A list of barcodes never holds the
// character NUL, but UTF-16 without a byte-order mark (as some programs save
// it) has a zero byte beside every Latin letter and digit: after it when the
// low byte comes first, before it otherwise.
ZeroBytes zero_bytes(std::string_view bytes) {
    bool even = false;
    bool odd = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0') continue;
        (i % 2 == 0 ? even : odd) = true;
    }
    if (!even && !odd) return ZeroBytes::none;
    if (bytes.size() % 2 != 0 || (even && odd)) return ZeroBytes::scattered;
    return odd ? ZeroBytes::little_endian : ZeroBytes::big_endian;
}

}  // namespace

Result<std::vector<std::string>> parse_barcode_list(std::string_view bytes) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());

    // UTF-16 without a byte-order mark reads as UTF-8 full of NULs: it is
    // recognised by its zero bytes and decoded as if it carried its mark.
    std::string marked;
    switch (zero_bytes(bytes)) {
        case ZeroBytes::none: break;
        case ZeroBytes::little_endian: marked = "\xFF\xFE"; break;
        case ZeroBytes::big_endian: marked = "\xFE\xFF"; break;
        case ZeroBytes::scattered:
            return fail(
                "含有 NUL 字节，可能是没有字节顺序标记（BOM）的 UTF-16 文本，无法识别；"
                "请另存为 UTF-8 或带 BOM 的 UTF-16（记事本中的 “Unicode”）");
    }
    if (!marked.empty()) {
        marked += bytes;
        bytes = marked;
    }

    // A job file's decoder takes UTF-8 without a mark only when it holds a
    // "<", which a barcode list never does: valid UTF-8 is taken as it is,
    // so that a Chinese barcode is not read as GBK.
    std::string decoded;
    if (!check_utf8(bytes)) {
        auto text = decode_input(bytes);
        if (!text) return std::move(text).take_error();
        decoded = std::move(text).value();
        bytes = decoded;
        if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
    }

    std::vector<std::string> barcodes;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        line = line.substr(0, line.find('#'));
        // Also drops the carriage return of a Windows line end.
        line = trim_text(line);
        if (!line.empty()) barcodes.emplace_back(line);
    }
    return barcodes;
}

}  // namespace dravel::tool
