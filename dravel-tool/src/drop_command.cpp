// Files dropped on the program: each to its default output, in the
// direction its document says, as convert and back would write it.
#include "base/output_text.h"
#include "commands.h"

namespace dravel::tool {

std::string drop_total(std::size_t files, std::size_t needing_look,
                       const std::vector<std::string_view>& failed) {
    const auto count = [](std::size_t n) { return integer_text(static_cast<std::int64_t>(n)); };
    std::string total =
        "合计: " + count(files) + " 个文件，成功 " + count(files - failed.size()) + " 个";
    if (needing_look > 0) total += "（需检查 " + count(needing_look) + " 个）";
    total += "，失败 " + count(failed.size()) + " 个";
    // The failed files by name, a few of them: the window is read, not searched.
    constexpr std::size_t named = 5;
    for (std::size_t i = 0; i < failed.size() && i < named; ++i) {
        total += i == 0 ? ": " : "、";
        total += failed[i];
    }
    if (failed.size() > named) total += " 等";
    return total;
}

int run_drop(const Command& command) {
    ConvertHow how;
    // A drop of a.xml and a.Sontrak.xml must not let one's output replace
    // the other, however the default outputs fall.
    how.protected_inputs = command.operands;
    how.dropped = true;
    std::vector<std::string_view> failed;
    std::size_t needing_look = 0;
    for (const std::string& input : command.operands) {
        const FileResult result = convert_file_result(command, input, how);
        if (result.status != status_ok) {
            failed.push_back(file_name(input));
        } else if (result.needs_look) {
            ++needing_look;
        }
    }
    tell(drop_total(command.operands.size(), needing_look, failed));
    // Written with warnings is done: the page beside it says what to look at.
    return failed.empty() ? status_ok : status_failed;
}

}  // namespace dravel::tool
