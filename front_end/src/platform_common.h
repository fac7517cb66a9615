#pragma once

// The parts of the operating-system services that both platforms share; each
// platform supplies its single-call primitive.

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/output_text.h"
#include "base/result.h"
#include "front_end/console.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"

namespace dravel::platform {

// Repeats single writes until every unit is written. `write_some` writes a
// prefix of what it is given and returns how many units it took; it retries
// interrupted calls itself. A write that takes nothing would loop forever.
template <class Unit, class WriteSome>
Result<void> write_all(std::basic_string_view<Unit> units, WriteSome write_some) {
    while (!units.empty()) {
        Result<std::size_t> written = write_some(units);
        if (!written) return std::move(written).take_error();
        if (written.value() == 0) return fail("failed to write whole buffer");
        units.remove_prefix(written.value());
    }
    return success();
}

// Reads what is left of a file into `content`: into the room left, or aside
// first, so that a file read whole is not given more room only to learn
// that it has ended. `read_some(target, count)` reads at most `count` bytes,
// none at the end; it retries interrupted calls itself.
template <class ReadSome>
Result<void> read_rest(FileBytes& content, ReadSome read_some) {
    char buffer[1 << 16];
    for (;;) {
        const bool into_room = content.room() > 0;
        char* const target = into_room ? content.end() : buffer;
        Result<std::size_t> read = read_some(target, into_room ? content.room() : sizeof buffer);
        if (!read) return std::move(read).take_error();
        const std::size_t count = read.value();
        if (count == 0) return success();
        if (!into_room) {
            content.reserve_more(count);
            std::memcpy(content.end(), buffer, count);
        }
        content.grow_by(count);
    }
}

// What making one folder came to: it is there now (made or found), its
// parent is missing, or another failure with its description.
struct FolderAttempt {
    enum Outcome { ready, parent_missing, failed } outcome;
    std::string error;
};

// Makes a folder and every missing ancestor: climbs until a folder can be made
// or already exists, then makes the missing ones on the way back down.
template <class MakeFolder>
Result<void> make_folder_chain(const std::string& path, PathStyle style, MakeFolder make_folder) {
    std::vector<std::string> missing;
    std::string current = path;
    for (;;) {
        FolderAttempt attempt = make_folder(current);
        if (attempt.outcome == FolderAttempt::ready) break;
        std::string parent = parent_folder(current, style);
        if (attempt.outcome == FolderAttempt::failed || parent.empty() || parent == current) {
            return fail(std::move(attempt.error));
        }
        missing.push_back(std::move(current));
        current = std::move(parent);
    }
    // The outermost missing folder first.
    for (std::size_t k = missing.size(); k-- > 0;) {
        FolderAttempt attempt = make_folder(missing[k]);
        if (attempt.outcome != FolderAttempt::ready) return fail(std::move(attempt.error));
    }
    return success();
}

// The code at the end of a failure's description "{text} (os error {code})".
inline std::optional<long> os_error_code(std::string_view description) {
    constexpr std::string_view opening = " (os error ";
    if (!description.ends_with(')')) return std::nullopt;
    description.remove_suffix(1);
    const std::size_t start = description.rfind(opening);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view digits = description.substr(start + opening.size());
    long code = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return std::nullopt;
    return code;
}

inline bool is_path_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

// A path that ends in a separator can only name a folder.
inline bool ends_with_separator(std::string_view path, PathStyle style) {
    return !path.empty() && is_path_separator(path.back(), style);
}

// 64 bits nobody can predict, so that no other program can lay a file or a
// link in wait under the temporary name.
inline std::uint64_t unguessable_number() {
    try {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    } catch (const std::exception&) {
        // No random source: still unlikely to collide, and creating the file
        // refuses any name that is taken.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15u;
    }
}

// The temporary file beside `target`: ".{name}.{16 hex digits}.tmp" in the
// same folder. Long names are cut (at a character boundary) so that the
// temporary name stays within the file system's limit.
inline std::string staging_path(std::string_view target, PathStyle style, std::uint64_t random) {
    std::size_t begin = target.size();
    while (begin > 0 && !is_path_separator(target[begin - 1], style) &&
           !(style == PathStyle::windows && begin == 2 && target[1] == ':')) {
        --begin;
    }
    const std::string_view name = target.substr(begin);
    std::size_t keep = std::min<std::size_t>(name.size(), 64);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;

    std::string path(target.substr(0, begin));
    path += '.';
    path += name.substr(0, keep);
    path += '.';
    constexpr char digits[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) path += digits[(random >> shift) & 0xF];
    path += ".tmp";
    return path;
}

// The out-of-memory line in pieces, none of which allocates on its way to
// a redirected stream.
inline void write_out_of_memory_line(std::string_view path) {
    if (path.empty()) {
        (void)write_stream(Stream::error, "内存不足\n");
        return;
    }
    (void)write_stream(Stream::error, "内存不足: ");
    (void)write_stream(Stream::error, path);
    (void)write_stream(Stream::error, "\n");
}

inline std::string argument_error(std::size_t position) {
    return "参数不是有效的 Unicode 文本: 第 " + integer_text(position) + " 个参数";
}

// Runs the program, turning memory that runs out before the program could
// report it itself into its one line.
inline int run_guarded(const std::vector<std::string>& arguments,
                       int (*program)(const std::vector<std::string>&)) {
    try {
        return program(arguments);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    report_out_of_memory({});
    return status_failed;
}

inline int reject_argument(std::size_t position) {
    try {
        (void)write_stream(Stream::error, argument_error(position) + "\n");
    } catch (const std::bad_alloc&) {
    }
    return status_failed;
}

}  // namespace dravel::platform
