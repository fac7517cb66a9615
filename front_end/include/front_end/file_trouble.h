#pragma once

// Why a file or folder could not be used, in words the operator can act on.
// dravel keeps its own messages as they are, for the scripts that read them;
// the operator's programs (dravel-tool, sontrak-view) put the reason before
// the system's text, which stays at the end for whoever has to dig deeper.

#include <string>
#include <string_view>

#include "front_end/platform.h"

namespace dravel {

// What the failed operation needed the path to be.
enum class PathUse {
    read,     // a file to read
    folder,   // a folder to list, or to make files in
    replace,  // a file to write or replace
};

// "是文件夹，不是文件", "是文件，不是文件夹", "磁盘只读", "文件只读",
// "文件夹只读" or "文件正被其他程序使用，请关闭后重试"; empty when the facts
// show none of these.
std::string_view trouble_reason(const platform::PathFacts& facts, PathUse use);

// The reason that `path` shows now, as above.
std::string_view path_trouble(const std::string& path, PathUse use);

// Why an operation on `path` failed with `system_text`: "磁盘空间不足" or
// "磁盘只读" when the system's code says so, otherwise what the path shows.
std::string_view failure_reason(const std::string& path, PathUse use, std::string_view system_text);

// "{action} {path}: {reason}: {system text}", or without the reason when the
// path shows none.
std::string failure_message(std::string_view action, const std::string& path, PathUse use,
                            const std::string& system_text);

// The cause the system's code gives for a failure with `system_text`, and
// that text.
IoFailure io_failure(std::string system_text);

// The failure of an operation on `path`: failure_message's text, kind
// input_output, and the system's cause.
Error file_failure(std::string_view action, const std::string& path, PathUse use,
                   const std::string& system_text);

}  // namespace dravel
