#pragma once

// The operating-system services of the command line. Paths and texts are
// UTF-8. A failure is described as "{system text} (os error {code})" with
// the platform's own code, or as "failed to write whole buffer".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Every entry of a folder except "." and "..", in the order the system gives.
struct FolderEntry {
    std::string name;
    bool is_directory = false;  // following links
};
Result<std::vector<FolderEntry>> list_folder(const std::string& path);

enum class Stream { output, error };

// Writes all bytes to standard output or standard error: as Unicode text when
// the stream is an interactive console, as the bytes themselves otherwise.
// Gives the error description on failure.
std::optional<std::string> write_stream(Stream stream, std::string_view bytes);

// A console program's process settings, made once at its start. On POSIX a
// reader that closes the pipe early must produce the write error message, not
// end the program by a signal.
void prepare_console_program();

// The command-line arguments after the program name, as UTF-8 text: Windows
// hands them over as UTF-16 (wmain), POSIX as bytes that must be UTF-8.
// `invalid_position` names the first that is not Unicode text, counting from
// 1, and is 0 when every argument is text.
struct ProgramArguments {
    std::vector<std::string> texts;
    std::size_t invalid_position = 0;
};
#ifdef _WIN32
ProgramArguments program_arguments(int argc, wchar_t** argv);
#else
ProgramArguments program_arguments(int argc, char** argv);
#endif

}  // namespace dravel::platform
