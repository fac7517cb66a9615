#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace dravel::tool {

// The barcodes of a barcode file: UTF-8 (a leading byte-order mark is
// skipped), one barcode per line, "#" starts a comment, white space around a
// barcode and blank lines are ignored. An error names the first line that is
// not UTF-8 text ("第 {} 行不是有效的 UTF-8 文本").
Result<std::vector<std::string>> parse_barcode_list(std::string_view bytes);

}  // namespace dravel::tool
