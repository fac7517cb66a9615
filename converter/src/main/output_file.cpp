/*
 * Writes a finished document to a path and turns each failure into a message for the operator.
 */
#include "main/output_file.h"

#include "main/output_path.h"
#include "main/platform.h"

namespace dravel {

std::optional<std::string> write_output_file(const std::string& path, std::string_view document) {
    // Checked first, so that a refused path leaves no new folders behind.
    if (platform::is_directory(path)) return "输出路径是文件夹，不是文件: " + path;
    const std::string folder = parent_folder(path, native_path_style);
    if (!folder.empty()) {
        if (auto error = platform::create_folders(folder)) return "无法创建目录 " + folder + ": " + *error;
    }
    const bool existing = platform::exists(path);
    if (auto error = platform::write_file(path, existing, document)) {
        return "无法写入 " + path + "（请关闭已打开的同名文件后重试）: " + *error;
    }
    // No message means success.
    return std::nullopt;
}

}  // namespace dravel
