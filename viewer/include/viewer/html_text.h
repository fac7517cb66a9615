#pragma once

#include <string>
#include <string_view>

#include "base/json_text.h"

namespace dravel::view {

// Text for HTML or SVG content and attribute values: "&", "<", ">", double
// and single quote become references, everything else stays as it is.
std::string escape_html(std::string_view text);

}  // namespace dravel::view
