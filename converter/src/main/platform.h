#pragma once

// The operating-system services of the command-line programs. Paths and
// texts are UTF-8. A failure is described as "{system text} (os error {code})"
// with the platform's own code, or as "failed to write whole buffer".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace dravel::platform {

// The whole content of a file.
Result<std::string> read_file(const std::string& path);

// Whether the path names a directory, following links.
bool is_directory(const std::string& path);

// What stands at a path now, for telling the operator why it could not be
// used. It describes the moment of the call, which is as close to the
// failure as anyone can look.
struct PathFacts {
    bool exists = false;
    bool is_directory = false;  // following links
    // A file that its attribute or permission bits keep from being written.
    bool read_only = false;
    // Another program holds the file open and keeps others from reading it,
    // or from writing and replacing it. Only Windows locks files so.
    bool held_against_reading = false;
    bool held_against_replacing = false;
};
PathFacts inspect_path(const std::string& path);

// Creates a folder and every missing ancestor; existing folders are fine.
Result<void> create_folders(const std::string& path);

// Every entry of a folder except "." and "..", in the order the system gives.
struct FolderEntry {
    std::string name;
    bool is_directory = false;  // following links
};
Result<std::vector<FolderEntry>> list_folder(const std::string& path);

// A new file that takes the place of `target` in one step once it is
// complete, so that a failure, a kill or a second writer never leaves a
// partial or mixed file at the target.
//
// The bytes go to a temporary file with an unguessable name in the target's
// own folder (the folder of the file that a symbolic link at the target
// points to; a dangling link is replaced like a missing file). A target
// that is not a regular file (a device, a pipe) cannot be replaced and takes
// the bytes directly, as before.
class StagedFile {
public:
    // Creates the empty temporary file, with the permission bits of an
    // existing target; refuses a target that may not be written.
    static Result<StagedFile> create(const std::string& target);

    StagedFile(StagedFile&&) noexcept;
    StagedFile& operator=(StagedFile&&) noexcept;
    // Removes the temporary file unless it was committed: the target stays
    // exactly as it was.
    ~StagedFile();

    // After a failure the temporary file is gone and every later call gives
    // the same error.
    Result<void> write(std::string_view bytes);
    // Flushes the file to the disk and puts it in place of the target.
    Result<void> commit();

    struct State;

private:
    explicit StagedFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

enum class Stream { output, error };

// Writes all bytes to standard output or standard error: as Unicode text when
// the stream is an interactive console, as the bytes themselves otherwise.
Result<void> write_stream(Stream stream, std::string_view bytes);

// Writes "内存不足: {path}" as one line on standard error, without needing
// memory of its own.
void report_out_of_memory(std::string_view path) noexcept;

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

// The entry of a command-line program: prepares the process, hands
// `program` the arguments after the program name as UTF-8 text and gives
// its exit status. An argument that is not Unicode text, or memory running
// out before `program` can say more, is reported here with status 1.
int run_program(int argc, NativeChar** argv,
                int (*program)(const std::vector<std::string>& arguments));

}  // namespace dravel::platform
