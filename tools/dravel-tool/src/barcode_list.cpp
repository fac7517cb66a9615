/*
 * Splits a text into lines and collects the barcode left on each once comment and white space are
 * gone, in file order and with duplicates kept.
 */
#include "barcode_list.h"

#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/utf8.h"

namespace dravel::tool {

Result<std::vector<std::string>> parse_barcode_list(std::string_view bytes) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());

    std::vector<std::string> barcodes;
    std::int64_t line_number = 0;
    while (!bytes.empty()) {
        ++line_number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

        // The whole line is checked before the comment is cut, so a bad byte inside a comment
        // fails too.
        if (!check_utf8(line))
            return fail("第 " + integer_text(line_number) + " 行不是有效的 UTF-8 文本");
        // Without a "#", find gives npos and the line stays whole.
        line = line.substr(0, line.find('#'));
        // Also drops the carriage return of a Windows line end.
        line = trim_text(line);
        if (!line.empty()) barcodes.emplace_back(line);
    }
    return barcodes;
}

}  // namespace dravel::tool
