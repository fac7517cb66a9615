#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace dravel {

// Turns the raw bytes of an input file into UTF-8 text: UTF-8 with a mark,
// plain UTF-8 holding a "<", UTF-16 with a mark, else GBK (WHATWG gb18030).
Result<std::string> decode_input(std::string_view bytes);

}  // namespace dravel
