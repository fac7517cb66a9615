#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace dravel::tool {

// The barcodes of a barcode file: one barcode per line, "#" starts a comment,
// white space around a barcode and blank lines are ignored. The file may be
// written in any encoding a job file may be (UTF-8 with or without a
// byte-order mark, UTF-16 with a mark, GBK), or UTF-16 without a mark, told by
// its zero bytes; an error is the decoder's text, or says that the zero bytes
// fit no UTF-16.
Result<std::vector<std::string>> parse_barcode_list(std::string_view bytes);

}  // namespace dravel::tool
