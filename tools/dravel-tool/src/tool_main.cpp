// dravel-tool: the operator's command line over the conversion core.
#include "commands.h"
#include "dravel_version.h"
#include "help_text.h"
#include "main/platform.h"

namespace dravel::tool {

void tell(std::string line) {
    line += '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)platform::write_stream(platform::Stream::error, line);
}

bool print(const std::string& text) {
    if (auto written = platform::write_stream(platform::Stream::output, text); !written) {
        tell("无法写入标准输出: " + written.error());
        return false;
    }
    return true;
}

int run_tool(const std::vector<std::string>& arguments) {
    auto parsed = parse_command_line(arguments);
    if (!parsed) {
        tell("dravel-tool: " + parsed.error() + "（运行 dravel-tool --help 查看用法）");
        return status_usage;
    }
    const Command& command = parsed.value();
    switch (command.subcommand) {
        case Subcommand::help:
            return print(help_text(command.help_topic)) ? status_ok : status_failed;
        case Subcommand::version:
            return print(std::string("dravel-tool ") + DRAVEL_VERSION + "\n") ? status_ok
                                                                              : status_failed;
        case Subcommand::convert:
        case Subcommand::back: return run_convert(command);
        case Subcommand::check: return run_check(command);
        case Subcommand::batch: return run_batch(command);
    }
    return status_usage;
}

}  // namespace dravel::tool

// Arguments as UTF-8 text, an argument that is not Unicode text and memory
// running out are the platform entry's, as in dravel.
#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv) {
    return dravel::platform::run_program(argc, argv, dravel::tool::run_tool);
}
#else
int main(int argc, char** argv) {
    return dravel::platform::run_program(argc, argv, dravel::tool::run_tool);
}
#endif
