// POSIX side of the command line: file descriptors and errno texts.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "main/output_path.h"
#include "main/platform.h"
#include "main/platform_common.h"
#include "util/output_text.h"
#include "util/utf8.h"

namespace dravel::platform {
namespace {

// strerror gives the "C" locale's text because nothing here ever sets a locale.
std::string os_error_text(int code) {
    // The text and the number come out together, so code 2 on Linux reads "No such file or
    // directory (os error 2)".
    return std::string(std::strerror(code)) + " (os error " + integer_text(code) + ")";
}

Result<std::size_t> write_some(int descriptor, std::string_view bytes) {
    // POSIX leaves a request above SSIZE_MAX implementation-defined, since the count could not
    // come back in ssize_t. write_all sends whatever the cap leaves over.
    const std::size_t size = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
    for (;;) {
        const ssize_t written = ::write(descriptor, bytes.data(), size);
        if (written >= 0) return static_cast<std::size_t>(written);
        // EINTR means a signal arrived before a byte was taken, so the same request is simply made
        // again.
        if (errno != EINTR) return fail(os_error_text(errno));
    }
}

std::optional<std::string> write_all_to(int descriptor, std::string_view bytes) {
    return write_all(bytes, [descriptor](std::string_view rest) { return write_some(descriptor, rest); });
}

FolderAttempt make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {FolderAttempt::ready, {}};
    // The stat inside is_directory can overwrite errno, so mkdir's own code is kept first.
    const int error = errno;
    // Looking at the path instead of testing for EEXIST tells an existing folder from a file of
    // the same name; the file ends as `failed`. ENOENT is what makes make_folder_chain climb to
    // the parent.
    if (is_directory(path)) return {FolderAttempt::ready, {}};
    return {error == ENOENT ? FolderAttempt::parent_missing : FolderAttempt::failed,
            os_error_text(error)};
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fail(os_error_text(errno));

    std::string content;
    struct stat info {};
    // The size is a hint that saves reallocations. Pipes may report 0 and a file may grow
    // meanwhile, so the loop below reads until the system reports the end.
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            content.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            // close may change errno, so the read's code is saved before it.
            const int error = errno;
            ::close(descriptor);
            return fail(os_error_text(error));
        }
    }
    ::close(descriptor);
    return content;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links: a link to a folder counts as a folder, and a dangling link does
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> create_folders(const std::string& path) {
    return make_folder_chain(path, PathStyle::posix, make_folder);
}

std::optional<std::string> write_file(const std::string& path, bool existing,
                                      std::string_view bytes) {
    // With `existing` the file must be there and is emptied; without it O_EXCL makes the open fail
    // if the name is already taken, so a file that appeared in between is not overwritten.
    const int descriptor = existing ? ::open(path.c_str(), O_WRONLY | O_TRUNC)
                                    : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) return os_error_text(errno);
    // After a failed write the file stays behind with the bytes that got through.
    auto error = write_all_to(descriptor, bytes);
    ::close(descriptor);
    return error;
}

std::optional<std::string> write_stream(Stream stream, std::string_view bytes) {
    return write_all_to(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

Result<std::vector<FolderEntry>> list_folder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return fail(os_error_text(errno));
    std::vector<FolderEntry> entries;
    // The separator is added just where it is lacking: "a" gives "a/", while "/" stays as it is.
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    for (;;) {
        // readdir returns null both at the end and on failure, and errno alone tells them apart.
        // It is cleared on each round because is_directory may have set it for the previous entry,
        // for instance on a dangling link.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, is_directory(prefix + name)});
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) return fail(os_error_text(error));
    return entries;
}

// With the signal ignored, writing to a pipe whose reader has gone returns EPIPE as an ordinary
// error text instead of ending the process.
void prepare_console_program() { std::signal(SIGPIPE, SIG_IGN); }

ProgramArguments program_arguments(int argc, char** argv) {
    ProgramArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (utf8_error(argument)) {
            // The position is the index in argv, where 0 is the program name. The arguments before
            // it stay in `texts`; those after it are not looked at.
            arguments.invalid_position = static_cast<std::size_t>(i);
            break;
        }
        arguments.texts.emplace_back(argument);
    }
    return arguments;
}

}  // namespace dravel::platform

#endif  // !_WIN32
