#include "front_end/file_trouble.h"

#include <utility>

namespace dravel {

std::string_view trouble_reason(const platform::PathFacts& facts, PathUse use) {
    switch (use) {
        case PathUse::read:
            if (!facts.exists) return {};
            if (facts.is_directory) return "是文件夹，不是文件";
            if (facts.held_against_reading) return "文件正被其他程序使用，请关闭后重试";
            return {};
        case PathUse::folder:
            if (!facts.exists) return {};
            if (!facts.is_directory) return "是文件，不是文件夹";
            return {};
        case PathUse::replace:
            if (facts.exists && facts.is_directory) return "是文件夹，不是文件";
            // Read-only causes first: closing other programs would not help them.
            if (facts.on_read_only_disk) return "磁盘只读";
            if (facts.exists && facts.read_only) return "文件只读";
            // A new file is made beside the old one and takes its place.
            if (facts.folder_read_only) return "文件夹只读";
            if (facts.exists && facts.held_against_replacing)
                return "文件正被其他程序使用，请关闭后重试";
            return {};
    }
    return {};
}

std::string_view path_trouble(const std::string& path, PathUse use) {
    return trouble_reason(platform::inspect_path(path), use);
}

std::string_view failure_reason(const std::string& path, PathUse use,
                                std::string_view system_text) {
    // The system's own code is surer than anything the path shows afterwards:
    // a full disk has room again once the unfinished file is removed.
    switch (platform::failure_cause(system_text)) {
        case IoCause::disk_full: return "磁盘空间不足";
        case IoCause::read_only: return "磁盘只读";
        default: return path_trouble(path, use);
    }
}

std::string failure_message(std::string_view action, const std::string& path, PathUse use,
                            const std::string& system_text) {
    std::string message(action);
    message += ' ';
    message += path;
    message += ": ";
    if (const std::string_view reason = failure_reason(path, use, system_text); !reason.empty()) {
        message += reason;
        message += ": ";
    }
    message += system_text;
    return message;
}

IoFailure io_failure(std::string system_text) {
    return IoFailure{platform::failure_cause(system_text), std::move(system_text)};
}

Error file_failure(std::string_view action, const std::string& path, PathUse use,
                   const std::string& system_text) {
    return fail(io_failure(system_text), failure_message(action, path, use, system_text));
}

}  // namespace dravel
