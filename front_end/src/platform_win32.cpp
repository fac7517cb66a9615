// Windows side of the command line: UTF-16 arguments and paths, Win32 file
// handles, the console's Unicode output and the system's error texts.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/output_text.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "platform_common.h"
#include "unique_any.h"

namespace dravel::platform {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The Win32 conversion functions count in int; larger texts go in pieces.
constexpr std::size_t piece_size = 1 << 20;

std::wstring to_utf16(std::string_view text) {
    std::wstring wide;
    while (!text.empty()) {
        std::size_t size = std::min(text.size(), piece_size);
        // Cut before a lead byte so that no character is split.
        while (size < text.size() && size > 1 &&
               (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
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
        if (size < wide.size() && IS_HIGH_SURROGATE(wide[size - 1])) --size;
        const int length = static_cast<int>(size);
        const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                              nullptr, 0, nullptr, nullptr);
        if (bytes == 0) return std::nullopt;
        const std::size_t offset = text.size();
        text.resize(offset + static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                            text.data() + offset, bytes, nullptr, nullptr);
        wide.remove_prefix(size);
    }
    return text;
}

std::string os_error_text(DWORD code) {
    wchar_t buffer[2048];
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // The system's texts end in a line break, sometimes after a space.
    while (length > 0 && (buffer[length - 1] == L' ' ||
                          (buffer[length - 1] >= L'\t' && buffer[length - 1] <= L'\r'))) {
        --length;
    }
    std::string text = to_utf8(std::wstring_view(buffer, length)).value_or("");
    if (text.empty()) text = "unknown error";
    return text + " (os error " + integer_text(static_cast<std::int32_t>(code)) + ")";
}

std::string last_error_text() { return os_error_text(GetLastError()); }

// Plain Win32 paths stop at MAX_PATH; the verbatim form "\\?\" has no such
// limit but must be absolute and is taken literally, so only paths that are
// long once made absolute get it.
std::wstring wide_path(const std::string& path) {
    std::wstring wide = to_utf16(path);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    constexpr DWORD plain_limit = MAX_PATH - 12;  // folders leave room for an 8.3 name
    if (length == 0 || length >= size || length < plain_limit) return wide;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The same path made absolute: Wine's ReplaceFileW fails on relative names
// (os error 267), and the temporary file must stay beside the file that the
// target names when the process started writing.
std::wstring absolute_wide_path(const std::string& path) {
    std::wstring wide = wide_path(path);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return wide;
    full.resize(length);
    return full;
}

// Attributes of what the path names, following links; nothing when its
// metadata cannot be read.
std::optional<DWORD> attributes(const std::string& path) {
    const std::wstring wide = wide_path(path);
    const win32::unique_handle handle(CreateFileW(
        wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle) {
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(handle.get(), &information))
            return information.dwFileAttributes;
        return std::nullopt;
    }
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
        // Files such as the paging file refuse even an attribute-only open;
        // their directory entry still answers.
        WIN32_FIND_DATAW entry;
        if (const win32::unique_find search(FindFirstFileW(wide.c_str(), &entry)); search)
            return entry.dwFileAttributes;
    }
    return std::nullopt;
}

Result<void> write_all_to(HANDLE handle, std::string_view bytes) {
    return write_all(bytes, [handle](std::string_view rest) -> Result<std::size_t> {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
        if (!WriteFile(handle, rest.data(), count, &written, nullptr))
            return fail(last_error_text());
        return std::size_t{written};
    });
}

// Writes the rest of a large temporary file on a thread of its own, so that
// the converting thread does not copy the document into the system's cache
// itself. Its first failure is kept and returned by the next call, with the
// text a write of the calling thread would have given.
class BackgroundWriter {
public:
    static constexpr std::size_t block_size = std::size_t{4} << 20;

    // Nothing when the thread or its memory cannot be had: the caller then
    // writes as before.
    static std::unique_ptr<BackgroundWriter> start(HANDLE file) {
        auto writer = std::unique_ptr<BackgroundWriter>(new (std::nothrow) BackgroundWriter(file));
        if (!writer || !writer->filling_ || !writer->handed_) return nullptr;
        try {
            writer->thread_ = std::thread([raw = writer.get()] { raw->run(); });
        } catch (const std::exception&) {
            return nullptr;
        }
        return writer;
    }

    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter() { stop(); }

    Result<void> write(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t taken = std::min(bytes.size(), block_size - filled_);
            std::memcpy(filling_.get() + filled_, bytes.data(), taken);
            filled_ += taken;
            bytes.remove_prefix(taken);
            if (filled_ == block_size) {
                if (auto handed = hand_on(); !handed) return handed;
            }
        }
        std::lock_guard lock(mutex_);
        if (failure_) return fail(*failure_);
        return success();
    }

    // Writes what is left and ends the thread.
    Result<void> finish() {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return !busy_; });
        }
        stop();
        if (failure_) return fail(*failure_);
        return write_all_to(file_, std::string_view(filling_.get(), filled_));
    }

private:
    explicit BackgroundWriter(HANDLE file)
        : file_(file),
          filling_(new (std::nothrow) char[block_size]),
          handed_(new (std::nothrow) char[block_size]) {}

    Result<void> hand_on() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
        if (failure_) return fail(*failure_);
        std::swap(filling_, handed_);
        handed_size_ = filled_;
        filled_ = 0;
        busy_ = true;
        lock.unlock();
        handed_on_.notify_one();
        return success();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            handed_on_.wait(lock, [this] { return busy_ || stopping_; });
            if (!busy_) return;
            lock.unlock();
            Result<void> written =
                write_all_to(file_, std::string_view(handed_.get(), handed_size_));
            lock.lock();
            if (!written) failure_ = written.error();
            busy_ = false;
            idle_.notify_one();
        }
    }

    void stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        handed_on_.notify_one();
        thread_.join();
    }

    const HANDLE file_;
    std::unique_ptr<char[]> filling_;
    std::size_t filled_ = 0;

    std::mutex mutex_;
    std::condition_variable handed_on_;
    std::condition_variable idle_;
    std::unique_ptr<char[]> handed_;  // the thread's while busy_
    std::size_t handed_size_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;
};

// The console shows Unicode text whatever its code page, which stays as the
// user set it. Each piece is converted whole, so no piece ends inside a
// surrogate pair.
Result<void> write_console(HANDLE console, std::string_view bytes) {
    constexpr std::size_t console_piece = 8192;
    while (!bytes.empty()) {
        std::size_t size = std::min(bytes.size(), console_piece);
        while (size < bytes.size() && size > 1 &&
               (static_cast<unsigned char>(bytes[size]) & 0xC0) == 0x80) {
            --size;
        }
        const std::wstring wide = to_utf16(bytes.substr(0, size));
        auto written = write_all(
            std::wstring_view(wide), [console](std::wstring_view rest) -> Result<std::size_t> {
                DWORD count = 0;
                if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &count,
                                   nullptr)) {
                    return fail(last_error_text());
                }
                return std::size_t{count};
            });
        if (!written) return written;
        bytes.remove_prefix(size);
    }
    return success();
}

FolderAttempt make_folder(const std::string& path) {
    if (CreateDirectoryW(wide_path(path).c_str(), nullptr)) return {FolderAttempt::ready, {}};
    const DWORD error = GetLastError();
    if (is_directory(path)) return {FolderAttempt::ready, {}};
    const bool missing = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    return {missing ? FolderAttempt::parent_missing : FolderAttempt::failed, os_error_text(error)};
}

// The temporary file that an interruption has to remove. The console's
// control handler runs on a thread of its own and can reach nothing but
// process-wide state, so this is the one such record: the path of the
// StagedFile being written (our programs write one output at a time; a second
// one at once goes unrecorded). It is set once the file exists and cleared
// only after the file has been put in place or removed.
std::atomic<const wchar_t*> interrupted_temporary{nullptr};

// A program that loops (dravel-tool watch) asks for the first Ctrl+C or
// Ctrl+Break to be a request to stop; like the temporary file's record, only
// the handler and that loop share these.
std::atomic<bool> stop_on_first_interruption{false};
std::atomic<bool> stop_was_requested{false};

BOOL WINAPI remove_temporary_on_interruption(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (stop_on_first_interruption.load() && !stop_was_requested.exchange(true))
                return TRUE;
            if (const wchar_t* path = interrupted_temporary.load()) DeleteFileW(path);
            break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The writer shares deletion, so the file goes as soon as its
            // handle closes, which ending the process does.
            if (const wchar_t* path = interrupted_temporary.load()) DeleteFileW(path);
            break;
        default: break;
    }
    // The default handler then ends the process with its usual status.
    return FALSE;
}

// A path's identity text: the path made absolute, each component without
// the trailing dots and spaces that Windows drops, in upper case as the file
// system compares names.
std::string normalised_path(const std::string& path) {
    std::wstring full = absolute_wide_path(path);
    std::wstring normalised;
    std::size_t begin = 0;
    while (begin <= full.size()) {
        std::size_t end = full.find_first_of(L"\\/", begin);
        if (end == std::wstring::npos) end = full.size();
        std::wstring_view part(full.data() + begin, end - begin);
        while (!part.empty() && (part.back() == L'.' || part.back() == L' ') && part != L"." &&
               part != L"..")
            part.remove_suffix(1);
        normalised.append(part);
        if (end < full.size()) normalised += L'\\';
        begin = end + 1;
    }
    if (!normalised.empty())
        CharUpperBuffW(normalised.data(), static_cast<DWORD>(normalised.size()));
    return to_utf8(normalised).value_or(std::string());
}

std::string identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return {};
    const std::uint64_t index =
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return integer_text(information.dwVolumeSerialNumber) + ":" + integer_text(index);
}

// The names ReplaceFileW gives its own backups ("rf" and a number, ".tmp")
// in the target's folder, which a failed or shared replacement can leave.
std::vector<std::wstring> replacement_backups(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    const win32::unique_find search(FindFirstFileW((folder + L"rf*.tmp").c_str(), &entry));
    if (!search) return found;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            found.push_back(folder + entry.cFileName);
    } while (FindNextFileW(search.get(), &entry));
    return found;
}

// Whether the volume that holds what the path names takes no writing at
// all. Asked through a handle: asking by the volume's root name makes Wine
// print a complaint of its own on standard error.
bool on_read_only_volume(const std::wstring& path) {
    const win32::unique_handle handle(CreateFileW(
        path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD flags = 0;
    return handle &&
           GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, &flags,
                                         nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace

FileIdentity identify_file(const std::string& path) {
    FileIdentity identity;
    const win32::unique_handle handle(CreateFileW(wide_path(path).c_str(), 0, share_all, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                                  nullptr));
    if (handle && GetFileType(handle.get()) == FILE_TYPE_DISK)
        identity.file = identity_of(handle.get());
    identity.path = normalised_path(path);
    return identity;
}

FileIdentity identify_stream(Stream stream) {
    FileIdentity identity;
    const HANDLE handle =
        GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetFileType(handle) == FILE_TYPE_DISK) {
        identity.file = identity_of(handle);
    }
    return identity;
}

Result<FileBytes> read_file(const std::string& path) {
    const win32::unique_handle file(CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
    if (!file) return fail(last_error_text());

    // Read straight into the room the file's size asks for; what a file
    // that grows meanwhile, or a pipe, holds beyond it comes in pieces.
    FileBytes content;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
        content.reserve_more(static_cast<std::size_t>(size.QuadPart));
    }
    auto rest = read_rest(content, [&file](char* target, std::size_t count) -> Result<std::size_t> {
        constexpr std::size_t largest_read = std::size_t{1} << 26;
        DWORD got = 0;
        if (ReadFile(file.get(), target, static_cast<DWORD>(std::min(count, largest_read)), &got,
                     nullptr)) {
            return std::size_t{got};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE) return std::size_t{0};  // a pipe's writer has finished
        return fail(os_error_text(error));
    });
    if (!rest) return std::move(rest).take_error();
    return content;
}

bool is_directory(const std::string& path) {
    const auto found = attributes(path);
    return found && (*found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

PathFacts inspect_path(const std::string& path) {
    PathFacts facts;
    const std::wstring wide = wide_path(path);
    const std::string parent = parent_folder(path, PathStyle::windows);
    const std::wstring folder = parent.empty() ? std::wstring(L".") : wide_path(parent);
    // Opening the folder for adding a file asks its access rights; its
    // read-only attribute means nothing to the system.
    {
        const HANDLE probe = CreateFileW(folder.c_str(), FILE_ADD_FILE, share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const DWORD error = GetLastError();
        const win32::unique_handle owned(probe);
        facts.folder_read_only = !owned && error == ERROR_ACCESS_DENIED;
    }
    const auto found = attributes(path);
    facts.on_read_only_disk = on_read_only_volume(found ? wide : folder);
    if (!found) return facts;
    facts.exists = true;
    facts.is_directory = (*found & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (facts.is_directory) return facts;
    facts.read_only = (*found & FILE_ATTRIBUTE_READONLY) != 0;
    // Opening with every sharing mode fails only for the other program's
    // sharing mode (or its lock), and opening changes nothing.
    const auto held_against = [&wide](DWORD access) {
        const HANDLE probe = CreateFileW(wide.c_str(), access, share_all, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        const win32::unique_handle owned(probe);
        return !owned && (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION);
    };
    facts.held_against_reading = held_against(GENERIC_READ);
    // Replacing renames the old file away, which needs delete access as well.
    facts.held_against_replacing = held_against(GENERIC_WRITE | DELETE);
    return facts;
}

IoCause failure_cause(std::string_view description) {
    const std::optional<long> code = os_error_code(description);
    if (!code) return IoCause::other;
    switch (static_cast<DWORD>(*code)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return IoCause::not_found;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return IoCause::access_denied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return IoCause::disk_full;
        case ERROR_WRITE_PROTECT: return IoCause::read_only;
        default: return IoCause::other;
    }
}

std::optional<std::string> read_file_beginning(const std::string& path, std::size_t limit) {
    const win32::unique_handle file(CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
    // A pipe or a console is not read: it could wait, or take another's input.
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    std::string beginning(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(limit - got, 1u << 20));
        if (!ReadFile(file.get(), beginning.data() + got, wanted, &count, nullptr))
            return std::nullopt;
        if (count == 0) break;
        got += count;
    }
    beginning.resize(got);
    return beginning;
}

Result<void> create_folders(const std::string& path) {
    return make_folder_chain(path, PathStyle::windows, make_folder);
}

Result<std::vector<FolderEntry>> list_folder(const std::string& path) {
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\' &&
        pattern.back() != ':') {
        pattern += '\\';
    }
    const std::string prefix = pattern;
    pattern += '*';
    WIN32_FIND_DATAW entry;
    win32::unique_find search(FindFirstFileW(wide_path(pattern).c_str(), &entry));
    if (!search) return fail(last_error_text());
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // A name that is not Unicode text could not be given back as a path.
        auto text = to_utf8(name);
        if (!text) continue;
        FolderEntry listed{std::move(*text),
                           (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, false};
        // A link's own entry does not say what it leads to.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            listed.is_directory = is_directory(prefix + listed.name);
        listed.is_regular_file =
            !listed.is_directory && (entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
        entries.push_back(std::move(listed));
    } while (FindNextFileW(search.get(), &entry));
    const DWORD error = GetLastError();
    search.close();
    if (error != ERROR_NO_MORE_FILES) return fail(os_error_text(error));
    return entries;
}

struct StagedFile::State {
    win32::unique_handle file;
    std::wstring target;
    std::wstring temporary;  // empty once committed, and for a target written in place
    bool target_exists = false;
    std::optional<Error> broken;
    std::uint64_t written = 0;
    std::unique_ptr<BackgroundWriter> background;  // the rest of a large document
    bool background_tried = false;

    void record_temporary() {
        const wchar_t* expected = nullptr;
        interrupted_temporary.compare_exchange_strong(expected, temporary.c_str());
    }
    // After the file is gone (put in place or removed), never before.
    void forget_temporary() {
        const wchar_t* expected = temporary.c_str();
        interrupted_temporary.compare_exchange_strong(expected, nullptr);
    }

    // Gives up the temporary file; the target was never touched.
    void discard() {
        background.reset();  // its thread may still be writing to the file
        (void)file.close();
        if (!temporary.empty()) {
            DeleteFileW(temporary.c_str());
            forget_temporary();
        }
        temporary.clear();
    }
    ~State() { discard(); }

    Result<void> break_with(std::string error) {
        discard();
        broken = Error{error};
        return fail(std::move(error));
    }

    // ReplaceFileW keeps the replaced file's attributes and security; a
    // reader that has the old file open for a moment makes it fail, so it
    // is given a few more chances, and then the plain move, which needs
    // less of the holder's sharing. Wine's ReplaceFileW (like Windows' when
    // it cannot finish) can leave its own "rf*.tmp" backups beside the
    // target, even holding the old content: those that were not there
    // before are removed, whatever the outcome.
    bool replace_target() {
        const std::vector<std::wstring> before = replacement_backups(target);
        const bool replaced = try_replace();
        const DWORD error = GetLastError();
        for (const std::wstring& backup : replacement_backups(target)) {
            if (std::find(before.begin(), before.end(), backup) == before.end())
                DeleteFileW(backup.c_str());
        }
        SetLastError(error);
        return replaced;
    }

    bool try_replace() {
        for (int attempt = 1;; ++attempt) {
            if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                             nullptr, nullptr)) {
                return true;
            }
            const DWORD error = GetLastError();
            // The target vanished in between, or the swap left it renamed
            // away: the new file simply takes the name.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                return move_into_place();
            }
            const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                              error == ERROR_UNABLE_TO_REMOVE_REPLACED;
            if (!busy) {
                SetLastError(error);
                return false;
            }
            if (attempt == 5) {
                if (move_into_place()) return true;
                SetLastError(error);
                return false;
            }
            Sleep(20);
        }
    }

    bool move_into_place() {
        return MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
};

StagedFile::StagedFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;
StagedFile::~StagedFile() = default;

Result<StagedFile> StagedFile::create(const std::string& target) {
    if (ends_with_separator(target, PathStyle::windows))
        return fail(os_error_text(ERROR_INVALID_NAME));
    auto state = std::make_unique<State>();
    std::string resolved = target;
    state->target = absolute_wide_path(target);

    // What is there, following links.
    const win32::unique_handle probe(CreateFileW(state->target.c_str(), 0, share_all, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                                 nullptr));
    const DWORD probe_error = probe ? ERROR_SUCCESS : GetLastError();
    if (probe && GetFileType(probe.get()) != FILE_TYPE_DISK) {
        // A device or a pipe cannot be replaced; it takes the bytes as they come.
        state->file = win32::unique_handle(CreateFileW(state->target.c_str(), GENERIC_WRITE,
                                                       share_all, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!state->file) return fail(last_error_text());
        return StagedFile(std::move(state));
    }
    // A missing target, or a link to nothing, which is replaced like a
    // missing file; any other failure shows again when the target is replaced.
    state->target_exists =
        probe_error != ERROR_FILE_NOT_FOUND && probe_error != ERROR_PATH_NOT_FOUND;
    const DWORD entry = GetFileAttributesW(state->target.c_str());
    if (probe && entry != INVALID_FILE_ATTRIBUTES && (entry & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link stays a link: the file it points to is the one replaced.
        wchar_t buffer[32768];
        const DWORD length =
            GetFinalPathNameByHandleW(probe.get(), buffer, static_cast<DWORD>(std::size(buffer)),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length > 0 && length < std::size(buffer)) {
            if (auto final_path = to_utf8(std::wstring_view(buffer, length))) {
                resolved = std::move(*final_path);
                state->target = absolute_wide_path(resolved);
            }
        }
    }

    for (int attempt = 1;; ++attempt) {
        std::wstring temporary =
            absolute_wide_path(staging_path(resolved, PathStyle::windows, unguessable_number()));
        state->file =
            win32::unique_handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, share_all, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (state->file) {
            state->temporary = std::move(temporary);
            state->record_temporary();
            break;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 16) {
            return fail(os_error_text(error));
        }
    }
    return StagedFile(std::move(state));
}

Result<void> StagedFile::write(std::string_view bytes) {
    State& state = *state_;
    if (state.broken) return *state.broken;
    // A large document is handed to a writing thread; a small one is written
    // whole before a thread would have started.
    constexpr std::uint64_t large = std::uint64_t{8} << 20;
    if (!state.temporary.empty() && !state.background_tried && state.written >= large) {
        state.background_tried = true;
        state.background = BackgroundWriter::start(state.file.get());
    }
    if (state.background) {
        if (auto written = state.background->write(bytes); !written)
            return state.break_with(written.error());
        return success();
    }
    if (auto written = write_all_to(state.file.get(), bytes); !written) {
        return state.break_with(written.error());
    }
    state.written += bytes.size();
    return success();
}

Result<void> StagedFile::commit() {
    State& state = *state_;
    if (state.broken) return *state.broken;
    if (state.temporary.empty()) {
        // Written in place: nothing to flush to a disk or to rename.
        if (!state.file.close()) return state.break_with(last_error_text());
        return success();
    }
    if (state.background) {
        if (auto finished = state.background->finish(); !finished)
            return state.break_with(finished.error());
        state.background.reset();
    }
    if (!FlushFileBuffers(state.file.get())) return state.break_with(last_error_text());
    if (!state.file.close()) return state.break_with(last_error_text());
    const bool replaced = state.target_exists ? state.replace_target() : state.move_into_place();
    if (!replaced) return state.break_with(last_error_text());
    state.forget_temporary();
    state.temporary.clear();
    return success();
}

struct AnonymousFile::State {
    win32::unique_handle file;
};

AnonymousFile::AnonymousFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AnonymousFile::AnonymousFile(AnonymousFile&&) noexcept = default;
AnonymousFile& AnonymousFile::operator=(AnonymousFile&&) noexcept = default;
AnonymousFile::~AnonymousFile() = default;

Result<AnonymousFile> AnonymousFile::create() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(folder)), folder);
    if (length == 0 || length > MAX_PATH) return fail(last_error_text());
    auto state = std::make_unique<State>();
    for (int attempt = 1;; ++attempt) {
        std::wstring path = folder;
        path += to_utf16(staging_path("dravel", PathStyle::windows, unguessable_number()));
        // Deleted by the system when the handle closes, however the process ends.
        state->file = win32::unique_handle(
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (state->file) break;
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 16)
            return fail(os_error_text(error));
    }
    return AnonymousFile(std::move(state));
}

Result<void> AnonymousFile::write(std::string_view bytes) {
    return write_all_to(state_->file.get(), bytes);
}

Result<std::size_t> AnonymousFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(state_->file.get(), buffer, wanted, &count, &position)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return std::size_t{0};
        return fail(os_error_text(error));
    }
    return std::size_t{count};
}

std::optional<FileStamp> stamp_file(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    const std::uint64_t written = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime;
    return FileStamp{(std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                     static_cast<std::int64_t>(written)};
}

std::int64_t file_time_now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

std::int64_t file_time_second() { return 10'000'000; }

Result<std::string> read_file_end(const std::string& path, std::size_t count) {
    const win32::unique_handle file(CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                nullptr));
    if (!file) return fail(last_error_text());
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return fail("not a regular file");
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) return fail(last_error_text());
    const auto total = static_cast<std::uint64_t>(size.QuadPart);
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(total, count));
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(total - wanted);
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return fail(last_error_text());
    std::string end(wanted, '\0');
    std::size_t filled = 0;
    while (filled < wanted) {
        constexpr std::size_t largest_read = std::size_t{1} << 26;
        DWORD got = 0;
        if (!ReadFile(file.get(), end.data() + filled,
                      static_cast<DWORD>(std::min(wanted - filled, largest_read)), &got, nullptr)) {
            return fail(last_error_text());
        }
        if (got == 0) break;  // cut shorter meanwhile
        filled += got;
    }
    end.resize(filled);
    return end;
}

bool opens_exclusively(const std::string& path) {
    return static_cast<bool>(
        win32::unique_handle(CreateFileW(wide_path(path).c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

Result<void> move_file(const std::string& from, const std::string& to) {
    if (!MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return fail(last_error_text());
    return success();
}

bool is_symbolic_link(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

Result<void> remove_file(const std::string& path) {
    if (!DeleteFileW(wide_path(path).c_str())) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return fail(os_error_text(error));
    }
    return success();
}

LocalTime local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

struct FileLock::State {
    win32::unique_handle file;
};

FileLock::FileLock(std::unique_ptr<State> state, Taken taken, std::string error)
    : state_(std::move(state)), taken_(taken), error_(std::move(error)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

FileLock FileLock::take(const std::string& folder, std::string_view lock_name) {
    auto state = std::make_unique<State>();
    const std::string path = path_in_folder(folder, lock_name, PathStyle::windows);
    state->file = win32::unique_handle(
        CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!state->file) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)
            return {nullptr, Taken::held_elsewhere, {}};
        return {nullptr, Taken::failed, os_error_text(error)};
    }
    return {std::move(state), Taken::yes, {}};
}

std::uint32_t console_process_count() {
    DWORD mode = 0;
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
            return 0;
    }
    DWORD processes[4];
    return GetConsoleProcessList(processes, static_cast<DWORD>(std::size(processes)));
}

void wait_for_enter() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
    char byte = 0;
    DWORD count = 0;
    // A console in line mode hands over the line once Enter is pressed; a
    // closed or empty input ends the wait at once.
    while (ReadFile(input, &byte, 1, &count, nullptr) && count == 1 && byte != '\n') {
    }
}

void stop_on_interruption() { stop_on_first_interruption.store(true); }

bool stop_requested() { return stop_was_requested.load(); }

Result<void> write_stream(Stream stream, std::string_view bytes) {
    const HANDLE handle =
        GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        return write_console(handle, bytes);
    }
    // Redirected: the bytes go out unchanged, with no line-ending translation.
    return write_all_to(handle, bytes);
}

void report_out_of_memory(std::string_view path) noexcept {
    try {
        write_out_of_memory_line(path);
    } catch (...) {
        // The console's Unicode conversion needs memory; nothing is left to try.
    }
}

int run_program(int argc, NativeChar** argv, int (*program)(const std::vector<std::string>&)) {
    SetConsoleCtrlHandler(remove_temporary_on_interruption, TRUE);
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) {
            auto argument = to_utf8(argv[i]);
            if (!argument) return reject_argument(static_cast<std::size_t>(i));
            arguments.push_back(std::move(*argument));
        }
        return run_guarded(arguments, program);
    } catch (const std::bad_alloc&) {
        report_out_of_memory({});
        return status_failed;
    }
}

}  // namespace dravel::platform

#endif  // _WIN32
