#pragma once

// The operating-system services of the command-line programs. Paths and
// texts are UTF-8. A failure is described as "{system text} (os error {code})"
// with the platform's own code, or as "failed to write whole buffer".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace dravel::platform {

enum class Stream { output, error };

// A file's bytes, in memory of their own that nothing fills before the
// file does: a large input is read once, never cleared first nor copied.
class FileBytes {
public:
    std::string_view view() const { return {data_.get(), size_}; }
    operator std::string_view() const { return view(); }

    // Room for `count` more bytes after those held, at `end()`; growing keeps
    // what is held.
    void reserve_more(std::size_t count);
    char* end() { return data_.get() + size_; }
    std::size_t room() const { return capacity_ - size_; }
    // Counts `count` bytes placed at `end()` as held.
    void grow_by(std::size_t count) { size_ += count; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The whole content of a file.
Result<FileBytes> read_file(const std::string& path);

// Whether the path names a directory, following links.
bool is_directory(const std::string& path);

// Whether the path itself is a symbolic link (on Windows any reparse point:
// a link or a junction), not following it.
bool is_symbolic_link(const std::string& path);

// Removes a file; one that is already gone is no failure.
Result<void> remove_file(const std::string& path);

// The local date and time now, for the texts that people read beside the line.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTime local_time_now();

// A lock that one process at a time holds on a folder, released by the
// system however the process ends (a killed holder never blocks its
// successor), leaving nothing behind: on POSIX flock on the folder itself; on
// Windows a file in it (`lock_name`) opened with no sharing and deleted when
// closed.
class FileLock {
public:
    enum class Taken { yes, held_elsewhere, failed };
    static FileLock take(const std::string& folder, std::string_view lock_name);

    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    ~FileLock();

    Taken taken() const { return taken_; }
    const std::string& error() const { return error_; }  // with `failed`

    struct State;

private:
    FileLock(std::unique_ptr<State> state, Taken taken, std::string error);
    std::unique_ptr<State> state_;
    Taken taken_;
    std::string error_;
};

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
    // The disk that holds the path, or would hold it, takes no writing at
    // all (mounted read-only, a write-protected medium).
    bool on_read_only_disk = false;
    // The folder that holds the path takes no new files from this user
    // (its permission bits, or its access rights on Windows).
    bool folder_read_only = false;
};
PathFacts inspect_path(const std::string& path);

// What the code at the end of a failure's description "{text} (os error
// {code})" says of its cause; the codes are the platform's own.
IoCause failure_cause(std::string_view description);

// Up to `limit` bytes from the start of the regular file at `path`,
// following links; nothing when no regular file is there or it cannot be
// read. A pipe or a device is never opened, so this never waits.
std::optional<std::string> read_file_beginning(const std::string& path, std::size_t limit);

// Creates a folder and every missing ancestor; existing folders are fine.
Result<void> create_folders(const std::string& path);

// Every entry of a folder except "." and "..", in the order the system gives.
struct FolderEntry {
    std::string name;
    bool is_directory = false;     // following links
    bool is_regular_file = false;  // following links; not a device, pipe or socket
};
Result<std::vector<FolderEntry>> list_folder(const std::string& path);

// A regular file's size and time of last modification, to tell whether it
// has changed: the times of one platform compare with each other, nothing
// more (nanoseconds on POSIX, 100-nanosecond units on Windows). Nothing
// when no regular file is there.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> stamp_file(const std::string& path);

// The present moment on the clock of FileStamp::modified, and how much of
// that clock makes a second: a file dated after now was dated by a clock
// that runs ahead, or by hand, and says nothing about when it was written.
std::int64_t file_time_now();
std::int64_t file_time_second();

// Up to the last `count` bytes of a regular file (a few kibibytes), without
// reading the rest: enough to tell whether a document was written to its end.
Result<std::string> read_file_end(const std::string& path, std::size_t count);

// Whether the file can be opened now with no other program holding it: on
// Windows opened for reading without sharing, which fails while a copy or
// a save still has it open; on POSIX, where nothing locks a file so, just
// opened for reading.
bool opens_exclusively(const std::string& path);

// Moves a file to another path on the same volume, replacing a file there.
Result<void> move_file(const std::string& from, const std::string& to);

// What a path names, so that an output can be told apart from an input
// however either is written. `file` is the identity of the file that is
// there (device and inode on POSIX, volume serial and file index on
// Windows), empty when nothing is; `path` is the path made absolute and
// normalised (on Windows without case and without the trailing dots and
// spaces that the system drops), for paths that do not name a file yet.
struct FileIdentity {
    std::string file;
    std::string path;
};
FileIdentity identify_file(const std::string& path);
// Standard output's file when it is a regular file (redirected into one),
// with no path.
FileIdentity identify_stream(Stream stream);
// The one rule: the same file, or the same normalised path.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return (!a.file.empty() && a.file == b.file) || (!a.path.empty() && a.path == b.path);
}

// A new file that takes the place of `target` in one step once it is
// complete, so that a failure, a kill or a second writer never leaves a
// partial or mixed file at the target.
//
// The bytes go to a temporary file with an unguessable name in the target's
// own folder (the folder of the file that a symbolic link at the target
// points to; a dangling link is replaced like a missing file). A target
// that is not a regular file (a device, a pipe, a socket), and any path that
// leads through a descriptor of a process ("/dev/stdout", "/dev/fd/N",
// "/proc/PID/fd/N"), is written through instead: replacing it would put the
// document in place of whatever file stands behind the descriptor. A
// descriptor of this process is written through that descriptor itself, so
// an appending redirection keeps appending.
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

// A temporary file without a name (or whose name is gone at once), for a
// document that has to be held back but does not fit in memory: however the
// process ends, nothing of it is left on the disk.
class AnonymousFile {
public:
    static Result<AnonymousFile> create();

    AnonymousFile(AnonymousFile&&) noexcept;
    AnonymousFile& operator=(AnonymousFile&&) noexcept;
    ~AnonymousFile();

    Result<void> write(std::string_view bytes);
    // Up to `size` bytes from `offset` of what was written; 0 at the end.
    Result<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t size);

    struct State;

private:
    explicit AnonymousFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Writes all bytes to standard output or standard error: as Unicode text when
// the stream is an interactive console, as the bytes themselves otherwise.
Result<void> write_stream(Stream stream, std::string_view bytes);

// Writes "内存不足: {path}" as one line on standard error, without needing
// memory of its own.
void report_out_of_memory(std::string_view path) noexcept;

// How many processes share the console that this process reads Enter from
// and writes its messages to: 1 when the console was made for it alone
// (Windows starting it from Explorer, by a drop or a double-click); 0 when
// standard input or error is not that console (redirected: nobody could
// answer there), when there is none, and on POSIX, which does not say.
std::uint32_t console_process_count();

// Reads standard input up to the end of a line or of the input; returns at
// once when there is none.
void wait_for_enter();

// From now on the first interruption (SIGINT or SIGTERM; Ctrl+C or
// Ctrl+Break) only asks the program to stop, which `stop_requested` then
// says: a program that loops can end cleanly between two jobs. A second one
// ends the program as before, removing a StagedFile's temporary file.
void stop_on_interruption();
bool stop_requested();

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

// The entry of a command-line program: prepares the process (an interruption
// by SIGINT, SIGTERM or SIGHUP, or on Windows by Ctrl+C, Ctrl+Break or
// closing the console, first removes a StagedFile's temporary file), hands
// `program` the arguments after the program name as UTF-8 text and gives
// its exit status. An argument that is not Unicode text, or memory running
// out before `program` can say more, is reported here with status 1.
int run_program(int argc, NativeChar** argv,
                int (*program)(const std::vector<std::string>& arguments));

}  // namespace dravel::platform
