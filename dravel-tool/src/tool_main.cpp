// dravel-tool: the operator's command line over the conversion core.
#include "commands.h"
#include "dravel_version.h"
#include "front_end/platform.h"
#include "help_text.h"

namespace dravel::tool {

namespace {

constexpr const char* drop_explanation =
    "dravel-tool: Mirelda 板件清单与 Sontrak 生产文件的转换\n"
    "\n"
    "用法: 在资源管理器中选中一个或多个 .xml 文件，拖到 dravel-tool.exe 上。\n"
    "每个文件都转换成它的默认输出，写在它旁边:\n"
    "  a.xml（Mirelda 板件清单）         → a.Sontrak.xml\n"
    "  b.Sontrak.xml（Sontrak 生产文件） → b.Mirelda.xml\n"
    "原文件不会被改动。其他用法（批量转换、监视文件夹）见 README.txt，\n"
    "或在命令提示符中运行 dravel-tool help。\n";

// Explorer closes the console it made for a drop or a double-click as soon
// as the program ends: the operator could not read a line of it. Only these
// two starts wait; everything else is typed at a console or run by a script.
void wait_when_console_is_own(bool own_console) {
    if (!own_console) return;
    tell("按回车键关闭窗口");
    platform::wait_for_enter();
}

}  // namespace

int run_tool(const std::vector<std::string>& arguments) {
    const bool own_console = waits_for_enter(platform::console_process_count());
    if (arguments.empty() && own_console) {
        tell(drop_explanation);
        wait_when_console_is_own(own_console);
        return status_ok;
    }
    const auto names_file = [](const std::string& path) {
        return platform::inspect_path(path).exists;
    };
    auto parsed = parse_command_line(arguments, names_file);
    if (!parsed) {
        tell("dravel-tool: " + parsed.error() + "（运行 dravel-tool --help 查看用法）");
        return exit_status::of_failure(parsed.error_kind());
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
        case Subcommand::diff: return run_diff(command);
        case Subcommand::batch: return run_batch(command);
        case Subcommand::watch: return run_watch(command);
        case Subcommand::drop: {
            const int status = run_drop(command);
            wait_when_console_is_own(own_console);
            return status;
        }
    }
    return exit_status::usage;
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
