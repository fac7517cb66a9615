/*
 * Reads and writes whole files through raw POSIX descriptors and derives an output path from an
 * input path. When a system call fails, the reader and the writer return text built from errno.
 * Each opens a descriptor of its own and closes it before it returns, so nothing carries over from
 * one call to the next.
 */
#include "view_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "util/output_text.h"

namespace dravel::view {
namespace {

// strerror gives the "C" locale's text because nothing here sets a locale.
std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + integer_text(code) + ")";
}

}  // namespace

std::string default_page_path(std::string_view input) {
    const std::size_t slash = input.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = input.rfind('.');
    std::string path(input);
    // The dot must lie beyond the first character of the file name. In "v1.2/plates" the last dot
    // belongs to the directory, so the result is "v1.2/plates.html".
    if (dot != std::string_view::npos && dot > name_start) path.resize(dot);
    return path + ".html";
}

Result<std::string> read_whole_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fail(os_error_text(errno));
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            content.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            // Saved first because close may overwrite errno. EINTR reaches no branch and simply
            // repeats the read.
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

std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return os_error_text(errno);
    std::optional<std::string> error;
    while (!bytes.empty()) {
        // A write may take fewer bytes than offered, hence the loop. POSIX leaves requests above
        // SSIZE_MAX implementation-defined.
        const ssize_t written = ::write(descriptor, bytes.data(), std::min<std::size_t>(bytes.size(), SSIZE_MAX));
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            // A zero count sets no errno, and repeating it could loop forever.
            error = "failed to write whole buffer";
            break;
        } else if (errno != EINTR) {
            error = os_error_text(errno);
            break;
        }
    }
    // Some file systems report a failed write only at close. An earlier error takes precedence.
    if (::close(descriptor) != 0 && !error) error = os_error_text(errno);
    return error;
}

}  // namespace dravel::view
