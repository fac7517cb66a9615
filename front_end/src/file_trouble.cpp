#include "front_end/file_trouble.h"

namespace dravel {

std::string_view trouble_reason(const platform::PathFacts& facts, PathUse use) {
    if (!facts.exists) return {};
    switch (use) {
        case PathUse::read:
            if (facts.is_directory) return "是文件夹，不是文件";
            if (facts.held_against_reading) return "文件正被其他程序使用，请关闭后重试";
            return {};
        case PathUse::folder:
            if (!facts.is_directory) return "是文件，不是文件夹";
            return {};
        case PathUse::replace:
            if (facts.is_directory) return "是文件夹，不是文件";
            // Read-only first: closing other programs would not help it.
            if (facts.read_only) return "文件只读";
            if (facts.held_against_replacing) return "文件正被其他程序使用，请关闭后重试";
            return {};
    }
    return {};
}

std::string_view path_trouble(const std::string& path, PathUse use) {
    return trouble_reason(platform::inspect_path(path), use);
}

std::string failure_message(std::string_view action, const std::string& path, PathUse use,
                            const std::string& system_text) {
    std::string message(action);
    message += ' ';
    message += path;
    message += ": ";
    if (const std::string_view reason = path_trouble(path, use); !reason.empty()) {
        message += reason;
        message += ": ";
    }
    message += system_text;
    return message;
}

}  // namespace dravel
