#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace dravel {

// Texts that select panels by barcode key. Null, or an empty list, selects all.
using BarcodeList = std::vector<std::string>;

// Receives the converted document piece by piece, in order; the pieces
// joined are the document. An error stops the conversion.
using DocumentSink = std::function<Result<void>(std::string_view piece)>;

}  // namespace dravel
