#pragma once

// The operating-system services of the command line. Paths and texts are
// UTF-8. A failure is described as "{system text} (os error {code})" with
// the platform's own code, or as "failed to write whole buffer".

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace dravel::platform {

// The whole content of a file.
Result<std::string> read_file(const std::string& path);

// Whether the path names a directory, following links.
bool is_directory(const std::string& path);

// Whether anything exists at the path (its metadata can be read).
bool exists(const std::string& path);

// Creates a folder and every missing ancestor; existing folders are fine.
// Gives the error description on failure.
std::optional<std::string> create_folders(const std::string& path);

// Opens the file for writing only, with full sharing, truncating it when
// `existing` (failing if it has vanished) or else creating it (failing if it
// has appeared), writes all bytes and closes it. Gives the error description
// on failure.
std::optional<std::string> write_file(const std::string& path, bool existing,
                                      std::string_view bytes);

enum class Stream { output, error };

// Writes all bytes to standard output or standard error: as Unicode text when
// the stream is an interactive console, as the bytes themselves otherwise.
// Gives the error description on failure.
std::optional<std::string> write_stream(Stream stream, std::string_view bytes);

}  // namespace dravel::platform
