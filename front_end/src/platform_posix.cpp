// POSIX side of the command line: file descriptors and errno texts.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/output_text.h"
#include "base/utf8.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "platform_common.h"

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

Result<std::size_t> read_some(int descriptor, char* target, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(descriptor, target, std::min<std::size_t>(count, SSIZE_MAX));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return fail(os_error_text(errno));
    }
}

Result<void> write_all_to(int descriptor, std::string_view bytes) {
    return write_all(bytes,
                     [descriptor](std::string_view rest) { return write_some(descriptor, rest); });
}

FolderAttempt make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {FolderAttempt::ready, {}};
    const int error = errno;
    if (is_directory(path)) return {FolderAttempt::ready, {}};
    return {error == ENOENT ? FolderAttempt::parent_missing : FolderAttempt::failed,
            os_error_text(error)};
}

// The one owner of a file descriptor: closes it exactly once.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            (void)close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~Descriptor() { (void)close(); }

    int get() const { return descriptor_; }
    bool is_open() const { return descriptor_ >= 0; }
    // The result of close(2), which reports a failed delayed write.
    int close() { return descriptor_ >= 0 ? ::close(std::exchange(descriptor_, -1)) : 0; }

private:
    int descriptor_;
};

// Makes the new entry in `folder` survive a crash of the machine as well.
void flush_folder(const std::string& file) {
    const std::string folder = parent_folder(file, PathStyle::posix);
    const char* name = folder.empty() ? "." : folder.c_str();
    const Descriptor descriptor(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.is_open()) (void)::fsync(descriptor.get());
}

// The temporary file that an interruption has to remove. A signal handler
// can reach nothing but process-wide state, so this is the one such record:
// the path of the StagedFile being written (our programs write one output
// at a time; a second one at once goes unrecorded). It is set just before
// the file is made and cleared only after the file has been renamed or
// removed, so the handler finds either a file to remove or, at worst, a name
// that is not there.
std::atomic<const char*> interrupted_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// A program that loops (dravel-tool watch) asks for the first interruption
// to be a request to stop; like the temporary file's record, only the
// handler and that loop share these. Lock-free atomics are async-signal-safe.
std::atomic<bool> stop_on_first_interruption{false};
std::atomic<bool> stop_was_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void remove_temporary_and_end(int signal_number) {
    if (signal_number != SIGHUP && stop_on_first_interruption.load() &&
        !stop_was_requested.exchange(true)) {
        return;
    }
    // unlink, sigaction and raise are async-signal-safe; the signal is
    // blocked while this runs and ends the process with the default action
    // as soon as it returns, so the status is the usual one for the signal.
    if (const char* path = interrupted_temporary.load()) ::unlink(path);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

void clean_up_on_interruption() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A signal that the caller ignores (nohup) stays ignored.
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_temporary_and_end;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

std::string decimal(auto value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<int> descriptor_number(std::string_view name) {
    int number = -1;
    const auto result = std::from_chars(name.data(), name.data() + name.size(), number);
    if (result.ec != std::errc() || result.ptr != name.data() + name.size() || number < 0)
        return std::nullopt;
    return number;
}

std::string last_component(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> real_folder(const std::string& path) {
    const std::string folder = parent_folder(path, PathStyle::posix);
    char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string text = resolved;
    std::free(resolved);
    return text;
}

// Where a path leads when it goes through a descriptor: to one of this
// process's own (its number), or to another process's (no number).
struct DescriptorTarget {
    std::optional<int> own_descriptor;
};

// Follows the path's links one at a time, since the last hop of
// "/dev/stdout" is a descriptor's link to wherever the descriptor points,
// and resolving it would lose the descriptor (and an appending redirection).
std::optional<DescriptorTarget> descriptor_target(const std::string& path) {
    const std::string own_process = decimal(::getpid());
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const auto folder = real_folder(current);
        if (!folder) return std::nullopt;
        const std::string name = last_component(current);
        if (*folder == "/dev") {
            if (name == "stdin") return DescriptorTarget{0};
            if (name == "stdout") return DescriptorTarget{1};
            if (name == "stderr") return DescriptorTarget{2};
        }
        if (*folder == "/dev/fd") return DescriptorTarget{descriptor_number(name)};
        // "/proc/PID/fd" and "/proc/PID/task/TID/fd"
        if (folder->starts_with("/proc/") && folder->ends_with("/fd")) {
            const std::string_view process = std::string_view(*folder).substr(6);
            if (process.substr(0, process.find('/')) == own_process)
                return DescriptorTarget{descriptor_number(name)};
            return DescriptorTarget{};
        }
        const std::string full = *folder == "/" ? "/" + name : *folder + "/" + name;
        struct stat entry {};
        if (::lstat(full.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return std::nullopt;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(full.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return std::nullopt;
        const std::string target(link, static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : *folder + "/" + target;
    }
    return std::nullopt;
}

// The path made absolute with its folders' links resolved, or, when its
// folder does not exist, with "." and ".." taken away by their text.
std::string normalised_path(const std::string& path) {
    if (const auto folder = real_folder(path)) {
        const std::string name = last_component(path);
        if (name != "." && name != ".." && !name.empty())
            return *folder == "/" ? "/" + name : *folder + "/" + name;
    }
    std::string absolute = path;
    if (!path.starts_with('/')) {
        char* here = ::getcwd(nullptr, 0);
        if (here == nullptr) return path;
        absolute = std::string(here) + "/" + path;
        std::free(here);
    }
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string normalised;
    for (const std::string_view part : parts) {
        normalised += '/';
        normalised += part;
    }
    return normalised.empty() ? "/" : normalised;
}

std::string identity_of(const struct stat& info) {
    return decimal(info.st_dev) + ":" + decimal(info.st_ino);
}

#if defined(__linux__)
// Writes the rest of a large temporary file on a thread of its own and past
// the system's cache (O_DIRECT): the conversion neither copies the document
// into the cache (as costly as reading the input) nor waits for the disk,
// and the flush before the rename finds the bytes already there. Where the
// file system takes no direct writes, the thread writes through the cache.
// Its first failure is kept and returned by the next call, with the text a
// write of the calling thread would have given.
class BackgroundWriter {
public:
    // Direct writes need the file's offsets, the lengths and the memory
    // aligned; a page is enough for every disk this runs on, and any other
    // refusal falls back to writing through the cache.
    static constexpr std::size_t alignment = 4096;
    static constexpr std::size_t block_size = std::size_t{4} << 20;

    // Nothing when the thread or its memory cannot be had: the caller then
    // writes as before. `offset` is aligned: the next byte's place.
    static std::unique_ptr<BackgroundWriter> start(int file, std::uint64_t offset) {
        auto writer = std::unique_ptr<BackgroundWriter>(new BackgroundWriter(file, offset));
        if (!writer->filling_ || !writer->handed_) return nullptr;
        const int flags = ::fcntl(file, F_GETFL);
        writer->direct_ = flags != -1 && ::fcntl(file, F_SETFL, flags | O_DIRECT) == 0;
        try {
            writer->thread_ = std::thread([raw = writer.get()] { raw->run(); });
        } catch (const std::exception&) {
            writer->through_cache();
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
        // The last piece is seldom whole blocks: its unaligned end goes
        // through the cache.
        const std::size_t aligned = filled_ / alignment * alignment;
        if (auto written = write_at(filling_.get(), aligned, offset_); !written) return written;
        through_cache();
        return write_at(filling_.get() + aligned, filled_ - aligned, offset_ + aligned);
    }

private:
    struct FreeBlock {
        void operator()(char* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<char, FreeBlock>;

    BackgroundWriter(int file, std::uint64_t offset)
        : file_(file),
          offset_(offset),
          filling_(static_cast<char*>(std::aligned_alloc(alignment, block_size))),
          handed_(static_cast<char*>(std::aligned_alloc(alignment, block_size))) {}

    void through_cache() {
        if (!direct_) return;
        const int flags = ::fcntl(file_, F_GETFL);
        if (flags != -1) (void)::fcntl(file_, F_SETFL, flags & ~O_DIRECT);
        direct_ = false;
    }

    // Used by one thread at a time: the writing thread, or after it ended
    // the caller.
    Result<void> write_at(const char* data, std::size_t size, std::uint64_t offset) {
        while (size > 0) {
            const ssize_t written = ::pwrite(file_, data, std::min<std::size_t>(size, SSIZE_MAX),
                                             static_cast<off_t>(offset));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EINVAL && direct_) {
                through_cache();
                continue;
            }
            if (written < 0) return fail(os_error_text(errno));
            if (written == 0) return fail("failed to write whole buffer");
            data += written;
            size -= static_cast<std::size_t>(written);
            offset += static_cast<std::uint64_t>(written);
            // What follows a short write is no longer aligned.
            if (size > 0) through_cache();
        }
        return success();
    }

    Result<void> hand_on() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
        if (failure_) return fail(*failure_);
        std::swap(filling_, handed_);
        handed_size_ = filled_;
        handed_offset_ = offset_;
        offset_ += filled_;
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
            Result<void> written = write_at(handed_.get(), handed_size_, handed_offset_);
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

    const int file_;
    std::uint64_t offset_;  // where the filling block goes
    Block filling_;
    std::size_t filled_ = 0;
    bool direct_ = false;

    std::mutex mutex_;
    std::condition_variable handed_on_;
    std::condition_variable idle_;
    Block handed_;  // the thread's while busy_
    std::size_t handed_size_ = 0;
    std::uint64_t handed_offset_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;
};
#endif

}  // namespace

FileIdentity identify_file(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) identity.file = identity_of(info);
    identity.path = normalised_path(path);
    return identity;
}

FileIdentity identify_stream(Stream stream) {
    FileIdentity identity;
    struct stat info {};
    if (::fstat(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, &info) == 0 &&
        S_ISREG(info.st_mode)) {
        identity.file = identity_of(info);
    }
    return identity;
}

struct StagedFile::State {
    Descriptor file;
    std::string target;
    std::string temporary;  // empty once committed, and for a target written in place
    std::optional<Error> broken;
    std::uint64_t written = 0;  // bytes of the temporary file
    std::uint64_t queued = 0;   // of these, handed to the disk ahead of the flush
#if defined(__linux__)
    std::unique_ptr<BackgroundWriter> background;  // the rest of a large document
    bool background_tried = false;
#endif

    void record_temporary() {
        const char* expected = nullptr;
        interrupted_temporary.compare_exchange_strong(expected, temporary.c_str());
    }
    // After the file is gone (renamed or removed), never before.
    void forget_temporary() {
        const char* expected = temporary.c_str();
        interrupted_temporary.compare_exchange_strong(expected, nullptr);
    }

    // Gives up the temporary file; the target was never touched.
    void discard() {
#if defined(__linux__)
        background.reset();  // its thread may still be writing to the file
#endif
        (void)file.close();
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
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
};

StagedFile::StagedFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;
StagedFile::~StagedFile() = default;

Result<StagedFile> StagedFile::create(const std::string& target) {
    if (ends_with_separator(target, PathStyle::posix)) return fail(os_error_text(EISDIR));
    auto state = std::make_unique<State>();
    state->target = target;

    if (const auto through = descriptor_target(target)) {
        state->file = through->own_descriptor
                          ? Descriptor(::fcntl(*through->own_descriptor, F_DUPFD_CLOEXEC, 0))
                          : Descriptor(::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        if (!state->file.is_open()) return fail(os_error_text(errno));
        return StagedFile(std::move(state));
    }

    // A link stays a link: the file it points to is the one replaced. A
    // dangling link is replaced itself, as if nothing were there.
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            state->target = resolved;
            std::free(resolved);
        }
    }
    struct stat info {};
    const bool existing = ::stat(state->target.c_str(), &info) == 0;

    if (existing && !S_ISREG(info.st_mode)) {
        // A device or a pipe cannot be replaced; it takes the bytes as they come.
        state->file = Descriptor(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!state->file.is_open()) return fail(os_error_text(errno));
        return StagedFile(std::move(state));
    }
    // Replacing would go round a file's missing write permission.
    if (existing && ::access(state->target.c_str(), W_OK) != 0) return fail(os_error_text(errno));

    for (int attempt = 1;; ++attempt) {
        state->temporary = staging_path(state->target, PathStyle::posix, unguessable_number());
        // Recorded before it is made: an interruption between the making and
        // the record would leave the file behind, while one before the making
        // only finds a name that is not there yet.
        state->record_temporary();
        // O_EXCL never follows a link and never opens a file that is there.
        state->file = Descriptor(
            ::open(state->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (state->file.is_open()) break;
        const int error = errno;
        state->forget_temporary();
        state->temporary.clear();
        if (error != EEXIST || attempt == 16) return fail(os_error_text(error));
    }
    if (existing) {
        // The new file takes the old one's owner where that is allowed, and
        // its permission bits (after the owner, which may clear some).
        if (::fchown(state->file.get(), info.st_uid, info.st_gid) != 0) {
            // Only a privileged process may give a file away; ours stays ours.
        }
        if (::fchmod(state->file.get(), info.st_mode & 07777) != 0)
            return fail(os_error_text(errno));
    }
    return StagedFile(std::move(state));
}

Result<void> StagedFile::write(std::string_view bytes) {
    State& state = *state_;
    if (state.broken) return *state.broken;
#if defined(__linux__)
    // A large document goes on to the disk while the rest is converted, so
    // that the flush before the rename has little left to wait for; a small
    // one is written whole before a thread would have started.
    constexpr std::uint64_t large = std::uint64_t{8} << 20;
    if (!state.temporary.empty() && !state.background_tried &&
        state.written + bytes.size() >= large) {
        constexpr std::size_t alignment = BackgroundWriter::alignment;
        const std::size_t to_boundary = (alignment - state.written % alignment) % alignment;
        const std::string_view head = bytes.substr(0, std::min(to_boundary, bytes.size()));
        if (auto written = write_all_to(state.file.get(), head); !written)
            return state.break_with(written.error());
        state.written += head.size();
        bytes.remove_prefix(head.size());
        if (state.written % alignment == 0) {
            state.background_tried = true;
            // What went through the cache so far is on its way to the disk.
            (void)::sync_file_range(state.file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
            state.background = BackgroundWriter::start(state.file.get(), state.written);
        }
    }
    if (state.background) {
        if (auto written = state.background->write(bytes); !written)
            return state.break_with(written.error());
        return success();
    }
#endif
    if (auto written = write_all_to(state.file.get(), bytes); !written) {
        return state.break_with(written.error());
    }
    state.written += bytes.size();
#if defined(__linux__)
    // Where no thread could be had, the document still goes to the disk in
    // steps. Only a hint: the flush still makes sure of every byte.
    constexpr std::uint64_t queue_step = std::uint64_t{8} << 20;
    if (!state.temporary.empty() && state.written - state.queued >= queue_step) {
        (void)::sync_file_range(state.file.get(), static_cast<off_t>(state.queued),
                                static_cast<off_t>(state.written - state.queued),
                                SYNC_FILE_RANGE_WRITE);
        state.queued = state.written;
    }
#endif
    return success();
}

Result<void> StagedFile::commit() {
    State& state = *state_;
    if (state.broken) return *state.broken;
    if (state.temporary.empty()) {
        // Written in place: nothing to flush to a disk or to rename.
        if (state.file.close() != 0) return state.break_with(os_error_text(errno));
        return success();
    }
#if defined(__linux__)
    if (state.background) {
        if (auto finished = state.background->finish(); !finished)
            return state.break_with(finished.error());
        state.background.reset();
    }
#endif
    if (::fsync(state.file.get()) != 0) return state.break_with(os_error_text(errno));
    if (state.file.close() != 0) return state.break_with(os_error_text(errno));
    if (::rename(state.temporary.c_str(), state.target.c_str()) != 0) {
        return state.break_with(os_error_text(errno));
    }
    state.forget_temporary();
    state.temporary.clear();
    flush_folder(state.target);
    return success();
}

namespace {

// What reading a part came to: the bytes read, fewer only where the file
// ends, or the errno of a failed read. Nothing here allocates, so a part can
// be read on a thread of its own.
struct PartRead {
    std::size_t filled = 0;
    int error = 0;
};

PartRead read_at(int descriptor, char* target, std::size_t count, std::uint64_t offset) {
    PartRead read;
    while (read.filled < count) {
        const std::size_t ask = std::min<std::size_t>(count - read.filled, SSIZE_MAX);
        const ssize_t got = ::pread(descriptor, target + read.filled, ask,
                                    static_cast<off_t>(offset + read.filled));
        if (got > 0) {
            read.filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            read.error = errno;
            break;
        }
    }
    return read;
}

// Copying a file out of the system's cache is the one part of a conversion
// that cannot wait for the panels to be found, so a large file is read in
// parts at once, one a core. Gives how many bytes from the start are read:
// all of them, or up to where a file that shrank meanwhile now ends.
Result<std::size_t> read_in_parts(int descriptor, char* target, std::size_t size) {
    constexpr std::size_t smallest_part = std::size_t{32} << 20;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t part_count = std::clamp<std::size_t>(size / smallest_part, 1, cores);
    const std::size_t part_size = size / part_count;
    const auto part_length = [&](std::size_t part) {
        return part + 1 == part_count ? size - part * part_size : part_size;
    };
    std::vector<PartRead> parts(part_count);
    const auto read_part = [&](std::size_t part) {
        parts[part] =
            read_at(descriptor, target + part * part_size, part_length(part), part * part_size);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(part_count);
    for (std::size_t part = 1; part < part_count; ++part) {
        try {
            helpers.emplace_back(read_part, part);
        } catch (const std::exception&) {
            // No thread to be had: the parts left are read in turn here.
            break;
        }
    }
    read_part(0);
    for (std::thread& helper : helpers) helper.join();
    for (std::size_t part = helpers.size() + 1; part < part_count; ++part) read_part(part);

    for (std::size_t part = 0; part < part_count; ++part) {
        if (parts[part].error != 0) return fail(os_error_text(parts[part].error));
        if (parts[part].filled < part_length(part)) return part * part_size + parts[part].filled;
    }
    return size;
}

}  // namespace

Result<FileBytes> read_file(const std::string& path) {
    const Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.is_open()) return fail(os_error_text(errno));

    // A regular file is read straight into its room; what a file that grows
    // meanwhile, or one whose size is not known (a pipe, a device), holds
    // beyond that comes in pieces.
    FileBytes content;
    struct stat info {};
    if (::fstat(descriptor.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        content.reserve_more(size);
        Result<std::size_t> read = read_in_parts(descriptor.get(), content.end(), size);
        if (!read) return std::move(read).take_error();
        content.grow_by(read.value());
        if (::lseek(descriptor.get(), static_cast<off_t>(read.value()), SEEK_SET) < 0) {
            return fail(os_error_text(errno));
        }
    }
    auto rest = read_rest(content, [&descriptor](char* target, std::size_t count) {
        return read_some(descriptor.get(), target, count);
    });
    if (!rest) return std::move(rest).take_error();
    return content;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PathFacts inspect_path(const std::string& path) {
    PathFacts facts;
    const std::string parent = parent_folder(path, PathStyle::posix);
    const char* const folder = parent.empty() ? "." : parent.c_str();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        facts.exists = true;
        facts.is_directory = S_ISDIR(info.st_mode);
        // access() asks with the real user's rights, as the writer's own check does.
        facts.read_only = S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0 &&
                          (errno == EACCES || errno == EROFS);
    }
    struct statvfs disk {};
    facts.on_read_only_disk = ::statvfs(facts.exists ? path.c_str() : folder, &disk) == 0 &&
                              (disk.f_flag & ST_RDONLY) != 0;
    facts.folder_read_only = ::access(folder, W_OK) != 0 && errno == EACCES;
    return facts;
}

IoCause failure_cause(std::string_view description) {
    const std::optional<long> code = os_error_code(description);
    if (!code) return IoCause::other;
    switch (*code) {
        case ENOENT:
        case ENOTDIR: return IoCause::not_found;
        case EACCES:
        case EPERM: return IoCause::access_denied;
        case ENOSPC:
        case EDQUOT: return IoCause::disk_full;
        case EROFS: return IoCause::read_only;
        default: return IoCause::other;
    }
}

std::optional<std::string> read_file_beginning(const std::string& path, std::size_t limit) {
    // Looked at before it is opened: opening a pipe or a terminal could wait.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.is_open() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string beginning(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        Result<std::size_t> read = read_some(file.get(), beginning.data() + got, limit - got);
        if (!read) return std::nullopt;
        if (read.value() == 0) break;
        got += read.value();
    }
    beginning.resize(got);
    return beginning;
}

Result<void> create_folders(const std::string& path) {
    return make_folder_chain(path, PathStyle::posix, make_folder);
}

Result<std::vector<FolderEntry>> list_folder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return fail(os_error_text(errno));
    std::vector<FolderEntry> entries;
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        const bool found = ::stat((prefix + name).c_str(), &info) == 0;
        entries.push_back({name, found && S_ISDIR(info.st_mode), found && S_ISREG(info.st_mode)});
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) return fail(os_error_text(error));
    return entries;
}

struct AnonymousFile::State {
    Descriptor file;
};

AnonymousFile::AnonymousFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AnonymousFile::AnonymousFile(AnonymousFile&&) noexcept = default;
AnonymousFile& AnonymousFile::operator=(AnonymousFile&&) noexcept = default;
AnonymousFile::~AnonymousFile() = default;

Result<AnonymousFile> AnonymousFile::create() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
    auto state = std::make_unique<State>();
#ifdef O_TMPFILE
    state->file = Descriptor(::open(folder, O_RDWR | O_TMPFILE | O_CLOEXEC, 0600));
#endif
    if (!state->file.is_open()) {
        // No unnamed files here: the name is removed as soon as it is made.
        std::string pattern = std::string(folder) + "/.dravel.XXXXXX";
        state->file = Descriptor(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!state->file.is_open()) return fail(os_error_text(errno));
        ::unlink(pattern.c_str());
    }
    return AnonymousFile(std::move(state));
}

Result<void> AnonymousFile::write(std::string_view bytes) {
    return write_all_to(state_->file.get(), bytes);
}

Result<std::size_t> AnonymousFile::read_at(std::uint64_t offset, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count =
            ::pread(state_->file.get(), buffer, std::min<std::size_t>(size, SSIZE_MAX),
                    static_cast<off_t>(offset));
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) return fail(os_error_text(errno));
    }
}

std::optional<FileStamp> stamp_file(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    constexpr std::int64_t nanoseconds = 1'000'000'000;
    return FileStamp{
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanoseconds + info.st_mtim.tv_nsec};
}

std::int64_t file_time_now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * file_time_second() + now.tv_nsec;
}

std::int64_t file_time_second() { return 1'000'000'000; }

Result<std::string> read_file_end(const std::string& path, std::size_t count) {
    // Without blocking, should a pipe have taken the file's place meanwhile.
    const Descriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!descriptor.is_open()) return fail(os_error_text(errno));
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, count));
    std::string end(wanted, '\0');
    std::size_t filled = 0;
    while (filled < wanted) {
        const ssize_t got = ::pread(descriptor.get(), end.data() + filled, wanted - filled,
                                    static_cast<off_t>(size - wanted + filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(os_error_text(errno));
        if (got == 0) break;  // cut shorter meanwhile
        filled += static_cast<std::size_t>(got);
    }
    end.resize(filled);
    return end;
}

bool opens_exclusively(const std::string& path) {
    return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)).is_open();
}

Result<void> move_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(os_error_text(errno));
    return success();
}

bool is_symbolic_link(const std::string& path) {
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

Result<void> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    return success();
}

LocalTime local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (::localtime_r(&now, &parts) == nullptr) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

struct FileLock::State {
    Descriptor file;
};

FileLock::FileLock(std::unique_ptr<State> state, Taken taken, std::string error)
    : state_(std::move(state)), taken_(taken), error_(std::move(error)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

FileLock FileLock::take(const std::string& folder, std::string_view /*lock_name*/) {
    auto state = std::make_unique<State>();
    // The folder itself: no file to leave behind, and a read-only folder locks too.
    state->file = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!state->file.is_open()) return {nullptr, Taken::failed, os_error_text(errno)};
    while (::flock(state->file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return {nullptr, Taken::held_elsewhere, {}};
        return {nullptr, Taken::failed, os_error_text(errno)};
    }
    return {std::move(state), Taken::yes, {}};
}

std::uint32_t console_process_count() { return 0; }

void wait_for_enter() {
    char byte = 0;
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || byte == '\n') return;
    }
}

void stop_on_interruption() { stop_on_first_interruption.store(true); }

bool stop_requested() { return stop_was_requested.load(); }

Result<void> write_stream(Stream stream, std::string_view bytes) {
    return write_all_to(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

void report_out_of_memory(std::string_view path) noexcept {
    // A failed write describes itself in a text that needs memory; when even
    // that is refused, there is nothing more to report.
    try {
        write_out_of_memory_line(path);
    } catch (...) {
    }
}

int run_program(int argc, NativeChar** argv, int (*program)(const std::vector<std::string>&)) {
    // A reader that closes the pipe early must produce the write error
    // message, not end the program by a signal. A file size limit likewise
    // makes the write fail instead of killing the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    clean_up_on_interruption();
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (!check_utf8(argument)) return reject_argument(static_cast<std::size_t>(i));
            arguments.emplace_back(argument);
        }
        return run_guarded(arguments, program);
    } catch (const std::bad_alloc&) {
        report_out_of_memory({});
        return status_failed;
    }
}

}  // namespace dravel::platform

#endif  // !_WIN32
