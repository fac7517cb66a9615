#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace dravel::view {

// The input path with its extension replaced by "html": "jobs/a.Sontrak.xml"
// gives "jobs/a.Sontrak.html", "plates" gives "plates.html". A leading dot
// of the file name is not an extension (".xml" gives ".xml.html").
std::string default_page_path(std::string_view input);

// The whole content of a file, or the error description
// "{system text} (os error {code})".
Result<std::string> read_whole_file(const std::string& path);

bool is_directory(const std::string& path);

// Creates or truncates the file and writes every byte; gives the error
// description on failure.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace dravel::view
