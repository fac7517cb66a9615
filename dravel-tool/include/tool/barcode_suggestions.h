#pragma once

// For a re-cut whose barcodes name no panel: the job's barcodes nearest to
// each one asked for, the usual cause being a mistyped character (O for 0).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::tool {

// How many characters (Unicode code points of UTF-8 text) must be inserted,
// removed or replaced to make one text the other.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The barcodes of `known` at the smallest distance from `asked`, when that
// is at most 2, letters O and I (l) counted as the digits 0 and 1 they look
// like: a few, in the order given, each once.
std::vector<std::string> nearest_barcodes(std::string_view asked,
                                          const std::vector<std::string>& known);

// "CLEANOOO5: 是否是 CLEAN0005？" for each missing barcode that has near ones.
std::vector<std::string> suggestion_lines(const std::vector<std::string>& missing,
                                          const std::vector<std::string>& known);

}  // namespace dravel::tool
