#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravel {

// Writes the whole document to `path`: refuses an existing folder, creates
// the missing parent folders, then truncates the file or creates it. Gives
// the message for standard error on failure.
std::optional<std::string> write_output_file(const std::string& path, std::string_view document);

}  // namespace dravel
