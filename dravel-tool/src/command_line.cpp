/*
 * Turns an argument list, program name excluded, into a Command or a usage error.
 * parse_command_line chooses by the first argument between help, version, a subcommand and dropped
 * files. For a subcommand it first looks for a help flag, then parse_subcommand walks the
 * remaining arguments, offering each option to set_valued_option and then to set_flag. Both
 * consult the Accepts table of that subcommand, so an option it does not take ends up as an
 * unknown one. Rules that join several options or count the operands are checked after the walk,
 * which lets options and operands come in any order.
 */
#include "tool/command_line.h"

#include <charconv>
#include <functional>
#include <string_view>
#include <system_error>

#include "base/text_rules.h"

namespace dravel::tool {
namespace {

bool is_help_flag(std::string_view argument) { return argument == "-h" || argument == "--help"; }

// Searches only the subcommands that take operands on the command line. Drop has an empty name, so
// leaving it out keeps an empty argument from selecting it.
std::optional<Subcommand> subcommand_named(std::string_view name) {
    for (Subcommand subcommand : {Subcommand::convert, Subcommand::back, Subcommand::check,
                                  Subcommand::diff, Subcommand::batch, Subcommand::watch}) {
        if (name == subcommand_name(subcommand)) return subcommand;
    }
    return std::nullopt;
}

// What each subcommand accepts besides -h/--help.
struct Accepts {
    // accepts() fills these fields by position, so a field inserted in the middle would silently
    // shift its rows; add new ones at the end.
    bool output = false;
    bool to_stdout = false;
    bool barcodes = false;
    bool quiet = false;
    bool verbose = false;
    bool force = false;
    bool json = false;
    bool all = false;
    bool watching = false;
    bool recut = false;
};

Accepts accepts(Subcommand subcommand) {
    switch (subcommand) {
        case Subcommand::convert:
        // By position: everything from output to force, without json. Fields past the end of a
        // list keep their default of false.
        case Subcommand::back: return {true, true, true, true, true, true, false};
        // Output, quiet, verbose, force and all; neither --stdout nor barcodes.
        case Subcommand::batch: return {true, false, false, true, true, true, false, true};
        case Subcommand::watch:
            // The ninth value is watching, which admits --once and --settle-ms.
            return {false, false, false, false, false, false, false, false, true};
        case Subcommand::check: return {false, false, false, false, true, false, true};
        case Subcommand::diff: {
            Accepts diff;
            diff.force = true;
            diff.json = true;
            diff.recut = true;
            return diff;
        }
        default: return {};
    }
}

// The options without a value; false for any other argument.
bool set_flag(std::string_view argument, const Accepts& allowed, Command& command) {
    // Each test pairs the spelling with the permission, so `check --force` falls through to false
    // just as a misspelt flag does. Repeating a flag changes nothing.
    if (argument == "-q" && allowed.quiet) {
        command.quiet = true;
    } else if ((argument == "-v" || argument == "--verbose") && allowed.verbose) {
        command.verbose = true;
    } else if (argument == "--force" && allowed.force) {
        command.force = true;
    } else if (argument == "--json" && allowed.json) {
        command.json = true;
    } else if (argument == "--all" && allowed.all) {
        command.all = true;
    } else if (argument == "--once" && allowed.watching) {
        command.once = true;
    } else {
        return false;
    }
    return true;
}

// The options that take a value, and --stdout which goes with -o; false
// when `argument` is none of them (or one the subcommand does not take).
Result<bool> set_valued_option(const std::string& argument, const Accepts& allowed,
                               const std::function<Result<std::string>()>& value,
                               Command& command) {
    if (argument == "-o" && allowed.output) {
        // Tested before value() is called, so a second -o is reported as a repeat even when its
        // path is missing.
        if (command.output) return fail(ErrorKind::usage, "选项 -o 只能给一次");
        auto path = value();
        if (!path) return std::move(path).take_error();
        if (path.value().empty()) return fail(ErrorKind::usage, "选项 -o 的路径为空");
        command.output = std::move(path).value();
    } else if (argument == "--stdout" && allowed.to_stdout) {
        command.to_stdout = true;
    } else if (argument == "-b" && allowed.barcodes) {
        auto barcode = value();
        if (!barcode) return std::move(barcode).take_error();
        // Panel keys are trimmed, so an untrimmed barcode could never match.
        const std::string_view trimmed = trim_text(barcode.value());
        if (trimmed.empty()) return fail(ErrorKind::usage, "选项 -b 的条码为空");
        // The list stores its own string, since the trimmed view points into a local value. -b may
        // be repeated, and the barcodes add up.
        command.barcodes.emplace_back(trimmed);
    } else if (argument == "--barcodes" && allowed.barcodes) {
        auto path = value();
        if (!path) return std::move(path).take_error();
        command.barcode_files.push_back(std::move(path).value());
    } else if (argument == "--recut" && allowed.recut) {
        if (command.recut) return fail(ErrorKind::usage, "选项 --recut 只能给一次");
        auto path = value();
        if (!path) return std::move(path).take_error();
        if (path.value().empty()) return fail(ErrorKind::usage, "选项 --recut 的路径为空");
        command.recut = std::move(path).value();
    } else if (argument == "--settle-ms" && allowed.watching) {
        auto text = value();
        if (!text) return std::move(text).take_error();
        const std::string& digits = text.value();
        std::uint32_t settle = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), settle);
        // The whole text must be a number that fits 32 bits: "250" passes, "250ms" stops before
        // the end, "-5" has no leading digit and "4294967296" is out of range. Zero is accepted.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return fail(ErrorKind::usage, "选项 --settle-ms 需要毫秒数，不是 " + digits);
        command.settle_ms = settle;
    } else {
        // Not an error yet: the caller still offers the argument to set_flag.
        return false;
    }
    return true;
}

Result<Command> parse_subcommand(Subcommand subcommand, const std::vector<std::string>& arguments) {
    Command command;
    command.subcommand = subcommand;
    const Accepts allowed = accepts(subcommand);
    bool options_ended = false;
    // Starts at 1 because arguments[0] is the subcommand's own name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as operands, as does everything after "--".
        const bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (!is_option) {
            command.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // Only the first "--" is swallowed: `check -- -- -x` has the operands "--" and "-x".
            options_ended = true;
            continue;
        }
        // Advances the loop's own index, so the walk does not see the value again as an argument.
        // The next argument is taken whatever it looks like: `-o --force` writes to a file named
        // "--force".
        const auto value = [&]() -> Result<std::string> {
            if (i + 1 >= arguments.size())
                return fail(ErrorKind::usage, "选项 " + argument + " 缺少参数");
            return arguments[++i];
        };
        auto valued = set_valued_option(argument, allowed, value, command);
        if (!valued) return std::move(valued).take_error();
        if (valued.value()) continue;
        if (!set_flag(argument, allowed, command)) {
            return fail(ErrorKind::usage,
                        std::string(subcommand_name(subcommand)) + " 不认识选项 " + argument);
        }
    }
    // Waits for the end of the walk so that the clash is found in either order.
    if (command.output && command.to_stdout)
        return fail(ErrorKind::usage, "选项 -o 和 --stdout 不能同时使用");

    const std::size_t count = command.operands.size();
    if (count == 0) {
        const bool folder = subcommand == Subcommand::batch || subcommand == Subcommand::watch;
        return fail(ErrorKind::usage, folder ? "缺少要转换的文件夹" : "缺少输入文件");
    }
    if (subcommand == Subcommand::diff) {
        // For diff, force has a meaning only for the file that --recut names.
        if (command.force && !command.recut)
            return fail(ErrorKind::usage, "选项 --force 只与 --recut 一起使用");
        if (count < 2)
            return fail(ErrorKind::usage, "缺少新版本的文件: diff 需要旧版本和新版本两个文件");
        if (count > 2) return fail(ErrorKind::usage, "多余的参数: " + command.operands[2]);
        return command;
    }
    // Check takes any number of files from one up; the others reaching this point take exactly one
    // operand, and the message names the first extra.
    if (subcommand != Subcommand::check && count > 1)
        return fail(ErrorKind::usage, "多余的参数: " + command.operands[1]);
    return command;
}

}  // namespace

// These names are both what subcommand_named matches and what error messages print, so changing
// one changes what a user must type.
const char* subcommand_name(Subcommand subcommand) {
    switch (subcommand) {
        case Subcommand::convert: return "convert";
        case Subcommand::back: return "back";
        case Subcommand::check: return "check";
        case Subcommand::diff: return "diff";
        case Subcommand::batch: return "batch";
        case Subcommand::watch: return "watch";
        case Subcommand::drop: return "";
        case Subcommand::help: return "help";
        case Subcommand::version: return "--version";
    }
    return "";
}

// Exactly one process means that nothing else, such as a shell, shares the console. Zero does not
// wait either.
bool waits_for_enter(std::uint32_t console_processes) { return console_processes == 1; }

Result<Command> parse_command_line(const std::vector<std::string>& arguments,
                                   const std::function<bool(const std::string&)>& names_file) {
    if (arguments.empty()) return fail(ErrorKind::usage, "缺少子命令");
    const std::string& first = arguments[0];
    Command command;

    if (first == "help" || is_help_flag(first)) {
        command.subcommand = Subcommand::help;
        if (arguments.size() > 2) return fail(ErrorKind::usage, "多余的参数: " + arguments[2]);
        if (arguments.size() == 2) {
            // `help convert`, and also `--help convert`.
            command.help_topic = subcommand_named(arguments[1]);
            // Help and --version are not topics themselves, so `help help` ends here.
            if (!command.help_topic) return fail(ErrorKind::usage, "没有子命令 " + arguments[1]);
        }
        return command;
    }
    if (first == "--version") {
        if (arguments.size() > 1) return fail(ErrorKind::usage, "多余的参数: " + arguments[1]);
        command.subcommand = Subcommand::version;
        return command;
    }

    const auto subcommand = subcommand_named(first);
    if (!subcommand) {
        // Comes before names_file is asked, so a mistyped option gets its own message.
        if (first.size() > 1 && first[0] == '-')
            return fail(ErrorKind::usage, "不认识选项 " + first);
        // Explorer passes dropped files as they are, never options: every
        // argument is a file, whatever it looks like.
        if (names_file && names_file(first)) {
            command.subcommand = Subcommand::drop;
            // The whole list, first argument included, unlike a subcommand's operands.
            command.operands = arguments;
            return command;
        }
        return fail(ErrorKind::usage, "没有子命令 " + first);
    }
    // Help wins over every other mistake on the line, as far as "--" reaches.
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (is_help_flag(arguments[i])) {
            command.subcommand = Subcommand::help;
            command.help_topic = subcommand;
            return command;
        }
    }
    return parse_subcommand(*subcommand, arguments);
}

}  // namespace dravel::tool
