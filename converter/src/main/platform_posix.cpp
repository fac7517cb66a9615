// POSIX side of the command line: raw-byte arguments, file descriptors and
// errno texts.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "main/front_end.h"
#include "main/output_path.h"
#include "main/platform.h"
#include "main/write_all.h"
#include "util/output_text.h"
#include "util/utf8.h"

namespace dravel::platform {
namespace {

// strerror gives the "C" locale's text because nothing here ever sets a locale.
std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + integer_text(code) + ")";
}

Result<std::size_t> write_some(int descriptor, std::string_view bytes) {
    const std::size_t size = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
    for (;;) {
        const ssize_t written = ::write(descriptor, bytes.data(), size);
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return fail(os_error_text(errno));
    }
}

std::optional<std::string> write_all_to(int descriptor, std::string_view bytes) {
    return write_all(bytes, [descriptor](std::string_view rest) { return write_some(descriptor, rest); });
}

bool make_folder(const std::string& path, int& error) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    error = errno;
    return is_directory(path);
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fail(os_error_text(errno));

    std::string content;
    struct stat info {};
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
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> create_folders(const std::string& path) {
    // Climb until a folder can be made or already exists, then make the
    // missing ones on the way back down.
    std::vector<std::string> missing;
    std::string current = path;
    int error = 0;
    while (!make_folder(current, error)) {
        const std::string parent = parent_folder(current, PathStyle::posix);
        if (error != ENOENT || parent.empty() || parent == current) return os_error_text(error);
        missing.push_back(std::move(current));
        current = parent;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!make_folder(*folder, error)) return os_error_text(error);
    }
    return std::nullopt;
}

std::optional<std::string> write_file(const std::string& path, bool existing,
                                      std::string_view bytes) {
    const int descriptor = existing ? ::open(path.c_str(), O_WRONLY | O_TRUNC)
                                    : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) return os_error_text(errno);
    auto error = write_all_to(descriptor, bytes);
    ::close(descriptor);
    return error;
}

std::optional<std::string> write_stream(Stream stream, std::string_view bytes) {
    return write_all_to(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

}  // namespace dravel::platform

int main(int argc, char** argv) {
    // A reader that closes the pipe early must produce the write error
    // message, not end the program by a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (dravel::utf8_error(argument)) return dravel::reject_argument(static_cast<std::size_t>(i));
        arguments.emplace_back(argument);
    }
    return dravel::run_front_end(arguments);
}

#endif  // !_WIN32
