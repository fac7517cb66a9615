// The dravel command line: dravel [--stdout] <in.xml> [out.xml]
//
// Standard output carries only the converted document; every message goes to
// standard error as one line. Exit status 0 on success, 1 on any failure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/convert_document.h"
#include "main/front_end.h"
#include "main/output_file.h"
#include "main/output_path.h"
#include "main/platform.h"
#include "util/output_text.h"

namespace dravel {
namespace {

constexpr std::string_view usage_text = "usage: dravel [--stdout] <in.xml> [out.xml]";

bool is_stdout_flag(std::string_view argument) {
    return argument == "-" || argument == "--stdout";
}

void report(std::string message) {
    message += '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)platform::write_stream(platform::Stream::error, message);
}

int fail_with(std::string message) {
    report(std::move(message));
    return 1;
}

}  // namespace

int reject_argument(std::size_t position) {
    return fail_with("参数不是有效的 Unicode 文本: 第 " + integer_text(position) + " 个参数");
}

int run_front_end(const std::vector<std::string>& arguments) {
    bool to_stdout = false;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments) {
        if (is_stdout_flag(argument)) {
            to_stdout = true;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.empty()) return fail_with(std::string(usage_text));

    const std::string& input_path = positional[0];
    auto input = platform::read_file(input_path);
    if (!input) return fail_with("无法读取 " + input_path + ": " + input.error());

    auto converted = convert_document(input.value(), /*reverse=*/false, std::nullopt);
    if (!converted) return fail_with(converted.error());
    const std::string& document = converted.value().document;

    if (to_stdout) {
        if (auto error = platform::write_stream(platform::Stream::output, document)) {
            return fail_with("无法写入标准输出: " + *error);
        }
        return 0;
    }

    const std::string output_path = positional.size() >= 2
                                        ? positional[1]
                                        : default_output_path(input_path, native_path_style);
    if (auto message = write_output_file(output_path, document)) return fail_with(std::move(*message));
    report("wrote " + output_path);
    return 0;
}

}  // namespace dravel
