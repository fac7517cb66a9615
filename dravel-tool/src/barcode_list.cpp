#include "barcode_list.h"

#include "base/text_rules.h"
#include "base/utf8.h"
#include "dravel/convert_document.h"

namespace dravel::tool {

Result<std::vector<std::string>> parse_barcode_list(std::string_view bytes) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());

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
