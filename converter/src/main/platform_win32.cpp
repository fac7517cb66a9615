// Windows side of the command line: UTF-16 arguments and paths, Win32 file
// handles, the console's Unicode output and the system's error texts.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "main/output_path.h"
#include "main/platform.h"
#include "main/platform_common.h"
#include "util/output_text.h"

namespace dravel::platform {
namespace {

// Other processes may keep reading, writing, renaming or deleting the file while a handle opened
// here exists.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The Win32 conversion functions count in int; larger texts go in pieces.
constexpr std::size_t piece_size = 1 << 20;

// Converts piece by piece, asking for the length first and then filling the grown string. Without
// MB_ERR_INVALID_CHARS, malformed bytes become replacement characters instead of an error.
std::wstring to_utf16(std::string_view text) {
    std::wstring wide;
    while (!text.empty()) {
        // text[size] is the first byte after the piece. If a three-byte character starts at
        // 1048575, the byte at 1048576 is a continuation byte, so the size drops by one and the
        // whole character opens the next piece. The bound of 1 keeps the loop moving on malformed
        // text.
        std::size_t size = std::min(text.size(), piece_size);
        // Cut before a lead byte so that no character is split.
        while (size < text.size() && size > 1 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
            --size;
        }
        const int length = static_cast<int>(size);
        const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        const std::size_t offset = wide.size();
        wide.resize(offset + static_cast<std::size_t>(units));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data() + offset, units);
        text.remove_prefix(size);
    }
    return wide;
}

// Nothing when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view wide) {
    std::string text;
    while (!wide.empty()) {
        std::size_t size = std::min(wide.size(), piece_size);
        // A high surrogate at the cut goes with its partner into the next piece; split, both
        // halves would be rejected as unpaired. At the very end of the text there is no cut, so a
        // lone one there is reported.
        if (size < wide.size() && IS_HIGH_SURROGATE(wide[size - 1])) --size;
        const int length = static_cast<int>(size);
        const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                              nullptr, 0, nullptr, nullptr);
        // The piece is not empty, so a count of 0 can only mean failure, which
        // WC_ERR_INVALID_CHARS causes for an unpaired surrogate.
        if (bytes == 0) return std::nullopt;
        const std::size_t offset = text.size();
        text.resize(offset + static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, text.data() + offset,
                            bytes, nullptr, nullptr);
        wide.remove_prefix(size);
    }
    return text;
}

std::string os_error_text(DWORD code) {
    wchar_t buffer[2048];
    // No insert arguments are passed, so placeholders such as %1 must be left in the text. On
    // failure the length is 0, and the empty text becomes "unknown error" below.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, static_cast<DWORD>(std::size(buffer)),
                                  nullptr);
    // The system's texts end in a line break, sometimes after a space.
    while (length > 0 && (buffer[length - 1] == L' ' || (buffer[length - 1] >= L'\t' &&
                                                          buffer[length - 1] <= L'\r'))) {
        --length;
    }
    std::string text = to_utf8(std::wstring_view(buffer, length)).value_or("");
    if (text.empty()) text = "unknown error";
    // The code is shown as a signed number: 5 stays 5, while 0x80070005 reads -2147024891.
    return text + " (os error " + integer_text(static_cast<std::int32_t>(code)) + ")";
}

// Must run straight after the failing call, since a later system call may replace the thread's
// last error.
std::string last_error_text() { return os_error_text(GetLastError()); }

// Plain Win32 paths stop at MAX_PATH; the verbatim form "\\?\" has no such
// limit but must be absolute and is taken literally, so only paths that are
// long once made absolute get it.
std::wstring wide_path(const std::string& path) {
    std::wstring wide = to_utf16(path);
    // Paths already in the verbatim or device form are passed on untouched; a second prefix would
    // make them invalid.
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    // With no buffer the call returns the size needed including the terminator; the second call
    // returns the length without it. A length not below the size therefore means that the path
    // grew between the calls, for instance because the current folder changed.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    constexpr DWORD plain_limit = MAX_PATH - 12;  // folders leave room for an 8.3 name
    // The limit comes to 260 - 12 = 248: an absolute length of 247 keeps the path as it was given,
    // and 248 takes the prefix. Failures also fall back to the given path, leaving the error to
    // the call that uses it.
    if (length == 0 || length >= size || length < plain_limit) return wide;
    full.resize(length);
    // A network path trades its two leading backslashes for the UNC prefix, so \\server\share\a
    // becomes \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Attributes of what the path names, following links; nothing when its
// metadata cannot be read.
std::optional<DWORD> attributes(const std::string& path) {
    const std::wstring wide = wide_path(path);
    // Asking for no access rights is enough to read metadata, even where reading the content is
    // refused. FILE_FLAG_BACKUP_SEMANTICS is needed because CreateFileW does not open folders
    // without it.
    const HANDLE handle = CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information;
        const BOOL known = GetFileInformationByHandle(handle, &information);
        CloseHandle(handle);
        if (known) return information.dwFileAttributes;
        return std::nullopt;
    }
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
        // Files such as the paging file refuse even an attribute-only open;
        // their directory entry still answers.
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW(wide.c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            return entry.dwFileAttributes;
        }
    }
    return std::nullopt;
}

std::optional<std::string> write_all_to(HANDLE handle, std::string_view bytes) {
    return write_all(bytes, [handle](std::string_view rest) -> Result<std::size_t> {
        DWORD written = 0;
        // WriteFile counts in a DWORD, and an uncapped 4 GiB would wrap to 0. With the cap, 3 GiB
        // goes out in three calls or more.
        const auto count = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
        if (!WriteFile(handle, rest.data(), count, &written, nullptr)) return fail(last_error_text());
        return std::size_t{written};
    });
}

// The console shows Unicode text whatever its code page, which stays as the
// user set it. Each piece is converted whole, so no piece ends inside a
// surrogate pair.
std::optional<std::string> write_console(HANDLE console, std::string_view bytes) {
    constexpr std::size_t console_piece = 8192;
    while (!bytes.empty()) {
        // The piece is measured in UTF-8 bytes and shortened to a character boundary as in
        // to_utf16. A byte yields at most one UTF-16 unit, so one piece stays within 8192 units.
        std::size_t size = std::min(bytes.size(), console_piece);
        while (size < bytes.size() && size > 1 &&
               (static_cast<unsigned char>(bytes[size]) & 0xC0) == 0x80) {
            --size;
        }
        const std::wstring wide = to_utf16(bytes.substr(0, size));
        // The console reports progress in UTF-16 units, which do not map back to bytes directly.
        // The inner loop therefore finishes the converted piece before `bytes` moves on by the
        // piece's byte size.
        auto error = write_all(std::wstring_view(wide), [console](std::wstring_view rest) -> Result<std::size_t> {
            DWORD written = 0;
            if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
                return fail(last_error_text());
            }
            return std::size_t{written};
        });
        if (error) return error;
        bytes.remove_prefix(size);
    }
    return std::nullopt;
}

FolderAttempt make_folder(const std::string& path) {
    if (CreateDirectoryW(wide_path(path).c_str(), nullptr)) return {FolderAttempt::ready, {}};
    // is_directory makes system calls of its own, so the code is taken before it.
    const DWORD error = GetLastError();
    // Whatever code the system gave, a folder that is there counts as made. A file of the same
    // name ends as `failed`.
    if (is_directory(path)) return {FolderAttempt::ready, {}};
    const bool missing = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    return {missing ? FolderAttempt::parent_missing : FolderAttempt::failed, os_error_text(error)};
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
    const HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(last_error_text());

    std::string content;
    LARGE_INTEGER size;
    // The size just reserves memory; the loop below decides where the content ends, so a file that
    // grew since is still read to its end.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            if (error == ERROR_BROKEN_PIPE) break;  // a pipe's writer has finished
            return fail(os_error_text(error));
        }
        // A successful read of 0 bytes marks the end of the file.
        if (count == 0) break;
        content.append(buffer, count);
    }
    CloseHandle(file);
    return content;
}

bool is_directory(const std::string& path) {
    const auto found = attributes(path);
    return found && (*found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Also false when something is there but its metadata cannot be read.
bool exists(const std::string& path) { return attributes(path).has_value(); }

std::optional<std::string> create_folders(const std::string& path) {
    return make_folder_chain(path, PathStyle::windows, make_folder);
}

std::optional<std::string> write_file(const std::string& path, bool existing,
                                      std::string_view bytes) {
    // TRUNCATE_EXISTING fails if the file is missing and CREATE_NEW fails if it is there, so a
    // caller whose idea of `existing` is out of date gets an error, not a replaced file.
    const HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, share_all, nullptr,
                                    existing ? TRUNCATE_EXISTING : CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error_text();
    auto error = write_all_to(file, bytes);
    CloseHandle(file);
    return error;
}

std::optional<std::string> write_stream(Stream stream, std::string_view bytes) {
    const HANDLE handle = GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds for console handles and fails for files and pipes, which makes it
    // the test for redirection.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        return write_console(handle, bytes);
    }
    // Redirected: the bytes go out unchanged, with no line-ending translation.
    return write_all_to(handle, bytes);
}

Result<std::vector<FolderEntry>> list_folder(const std::string& path) {
    std::string pattern = path;
    // "out" becomes "out\*" and an empty path "*", the current folder. "C:" must become "C:*": a
    // backslash after the colon would turn the drive's current folder into its root.
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\' && pattern.back() != ':') {
        pattern += '\\';
    }
    pattern += '*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(wide_path(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return fail(last_error_text());
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = entry.cFileName;
        // In a do-while loop `continue` goes on to the condition, so skipping an entry still
        // fetches the next one.
        if (name == L"." || name == L"..") continue;
        // A name that is not Unicode text could not be given back as a path.
        auto text = to_utf8(name);
        if (!text) continue;
        const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        FolderEntry listed{std::move(*text), folder};
        // The entry's attributes describe the link itself, so its target is looked up through
        // is_directory. Cutting the final "*" off the pattern leaves the folder with its
        // separator, ready for the name.
        if (link) listed.is_directory = is_directory(pattern.substr(0, pattern.size() - 1) + listed.name);
        entries.push_back(std::move(listed));
    } while (FindNextFileW(search, &entry));
    // FindNextFileW returns false at the end and on failure alike. The code that tells them apart
    // is read before FindClose can change it.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return fail(os_error_text(error));
    return entries;
}

// Windows raises no signal for a closed pipe; the failing WriteFile already reports it.
void prepare_console_program() {}

ProgramArguments program_arguments(int argc, wchar_t** argv) {
    ProgramArguments arguments;
    for (int i = 1; i < argc; ++i) {
        auto argument = to_utf8(argv[i]);
        // An argument with an unpaired surrogate has no UTF-8 form. Its index in argv is recorded,
        // and the arguments converted before it are kept.
        if (!argument) {
            arguments.invalid_position = static_cast<std::size_t>(i);
            break;
        }
        arguments.texts.push_back(std::move(*argument));
    }
    return arguments;
}

}  // namespace dravel::platform

#endif  // _WIN32
