// Files dropped on the program: each to its default output, in the
// direction its document says, as convert and back would write it.
#include "base/output_text.h"
#include "commands.h"

namespace dravel::tool {

int run_drop(const Command& command) {
    ConvertHow how;
    // A drop of a.xml and a.Sontrak.xml must not let one's output replace
    // the other, however the default outputs fall.
    how.protected_inputs = command.operands;
    std::size_t failed = 0;
    for (const std::string& input : command.operands) {
        if (convert_file(command, input, how) != status_ok) ++failed;
    }
    const auto count = [](std::size_t n) { return integer_text(static_cast<std::int64_t>(n)); };
    tell("合计: " + count(command.operands.size()) + " 个文件，成功 " +
         count(command.operands.size() - failed) + " 个，失败 " + count(failed) + " 个");
    return failed == 0 ? status_ok : status_failed;
}

}  // namespace dravel::tool
