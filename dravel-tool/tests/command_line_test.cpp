/*
 * Checks how an argument list becomes a Command, when the program waits for Enter, and which exit
 * status a failure gives. Expected successes mostly go through parsed(), which unwraps the result,
 * while expected failures call parse_command_line directly and compare the whole error text. Most
 * tests walk a table of cases, so a new rule is usually a new row. No files are touched: paths are
 * plain strings, and the drop test passes its own predicate for what counts as a file.
 */
#include "tool/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_status.h"

namespace dravel::tool {
namespace {

using Arguments = std::vector<std::string>;

// A refused line is recorded as a failure, yet the test goes on with a default Command, because
// ASSERT_TRUE cannot be used in a function that returns a value. Expectations after such a failure
// therefore compare against defaults.
Command parsed(const Arguments& arguments) {
    auto command = parse_command_line(arguments);
    EXPECT_TRUE(command.ok()) << (command.ok() ? "" : command.error());
    return command.ok() ? command.value() : Command{};
}

TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    // Options stand before and after the operand, and -b comes twice: its values add up in the
    // order given, whereas a second -o is an error.
    const Command command = parsed({"convert", "-b", " A1 ", "job.xml", "-q", "-o", "out.xml", "-b",
                                    "B2", "--barcodes", "list.txt"});
    EXPECT_EQ(command.subcommand, Subcommand::convert);
    EXPECT_EQ(command.operands, Arguments({"job.xml"}));
    EXPECT_EQ(command.output, "out.xml");
    EXPECT_EQ(command.barcodes, Arguments({"A1", "B2"}));  // trimmed, as panel keys are
    // The list is kept by name, apart from the barcodes typed directly.
    EXPECT_EQ(command.barcode_files, Arguments({"list.txt"}));
    EXPECT_TRUE(command.quiet);
    EXPECT_FALSE(command.to_stdout);
}

// Without the "--", an argument that begins with a dash would be taken for an option. The last
// expectation makes sure that no part of "-q.xml" was read as -q.
TEST(CommandLine, DoubleDashEndsTheOptions) {
    const Command command = parsed({"back", "--stdout", "--", "-q.xml"});
    EXPECT_EQ(command.operands, Arguments({"-q.xml"}));
    EXPECT_TRUE(command.to_stdout);
    EXPECT_FALSE(command.quiet);
}

// The number of operands depends on the subcommand: check takes two here, while back refuses a
// second one in the table of usage errors.
TEST(CommandLine, CheckTakesSeveralFilesAndBatchAnOutputFolder) {
    EXPECT_EQ(parsed({"check", "a.xml", "b.xml"}).operands, Arguments({"a.xml", "b.xml"}));
    const Command batch = parsed({"batch", "jobs", "-o", "out"});
    EXPECT_EQ(batch.operands, Arguments({"jobs"}));
    EXPECT_EQ(batch.output, "out");
}

// Flags are checked both ways, so that an option which also set its neighbour's field would show
// up.
TEST(CommandLine, JudgingOptions) {
    const Command check = parsed({"check", "--json", "a.xml", "-v"});
    EXPECT_TRUE(check.json);
    EXPECT_TRUE(check.verbose);
    const Command convert = parsed({"convert", "a.xml", "--force", "--verbose"});
    EXPECT_TRUE(convert.force);
    EXPECT_TRUE(convert.verbose);
    EXPECT_FALSE(convert.json);
    const Command batch = parsed({"batch", "jobs", "--force"});
    EXPECT_TRUE(batch.force);
    EXPECT_FALSE(batch.verbose);
}

TEST(CommandLine, HelpAndVersion) {
    struct Case {
        Arguments arguments;
        Subcommand subcommand;
        std::optional<Subcommand> topic;
    };
    // Every row needs at least one argument, since front() labels the failures and is undefined on
    // an empty vector.
    const Case cases[] = {
        {{"--help"}, Subcommand::help, std::nullopt},
        {{"-h"}, Subcommand::help, std::nullopt},
        {{"help"}, Subcommand::help, std::nullopt},
        {{"help", "batch"}, Subcommand::help, Subcommand::batch},
        {{"convert", "--help"}, Subcommand::help, Subcommand::convert},
        // Help wins over the mistakes around it.
        {{"check", "-x", "-h"}, Subcommand::help, Subcommand::check},
        {{"--version"}, Subcommand::version, std::nullopt},
    };
    for (const Case& c : cases) {
        const Command command = parsed(c.arguments);
        EXPECT_EQ(command.subcommand, c.subcommand) << c.arguments.front();
        // Comparing the optionals also catches a topic that is set where none was asked for, as
        // with a bare "help".
        EXPECT_EQ(command.help_topic, c.topic) << c.arguments.front();
    }
}

TEST(CommandLine, UsageErrorsNameTheProblem) {
    struct Case {
        Arguments arguments;
        std::string error;
    };
    // Each row should hold a single mistake, because only one error comes back. The value after
    // --settle-ms is taken even if it begins with a dash, so "-5" is reported as a bad number and
    // not as an unknown option; "1s" shows that digits followed by other characters are refused
    // too. The blank barcode " \t" is empty only after trimming.
    const Case cases[] = {
        {{}, "缺少子命令"},
        {{"conver", "a.xml"}, "没有子命令 conver"},
        {{"--verbose"}, "不认识选项 --verbose"},
        {{"convert", "a.xml", "--json"}, "convert 不认识选项 --json"},
        {{"check", "a.xml", "--force"}, "check 不认识选项 --force"},
        {{"check", "a.xml", "-q"}, "check 不认识选项 -q"},  // options belong to their subcommands
        {{"batch", "jobs", "--stdout"}, "batch 不认识选项 --stdout"},
        {{"batch", "jobs", "-b", "A1"}, "batch 不认识选项 -b"},
        {{"convert", "a.xml", "-o"}, "选项 -o 缺少参数"},
        {{"convert", "a.xml", "-o", "x", "-o", "y"}, "选项 -o 只能给一次"},
        {{"convert", "a.xml", "-o", "x", "--stdout"}, "选项 -o 和 --stdout 不能同时使用"},
        {{"convert", "a.xml", "-b", " \t"}, "选项 -b 的条码为空"},
        {{"convert"}, "缺少输入文件"},
        {{"back", "a.xml", "b.xml"}, "多余的参数: b.xml"},
        {{"check"}, "缺少输入文件"},
        {{"batch"}, "缺少要转换的文件夹"},
        {{"help", "frobnicate"}, "没有子命令 frobnicate"},
        {{"help", "convert", "back"}, "多余的参数: back"},
        {{"--version", "x"}, "多余的参数: x"},
        {{"batch", "jobs", "--once"}, "batch 不认识选项 --once"},
        {{"convert", "a.xml", "--all"}, "convert 不认识选项 --all"},
        {{"watch"}, "缺少要转换的文件夹"},
        {{"watch", "in", "--all"}, "watch 不认识选项 --all"},
        {{"watch", "in", "--settle-ms"}, "选项 --settle-ms 缺少参数"},
        {{"watch", "in", "--settle-ms", "-5"}, "选项 --settle-ms 需要毫秒数，不是 -5"},
        {{"watch", "in", "--settle-ms", "1s"}, "选项 --settle-ms 需要毫秒数，不是 1s"},
    };
    for (const Case& c : cases) {
        auto command = parse_command_line(c.arguments);
        // Labelled with the expected error and not with the first argument, since the first row
        // has no arguments.
        ASSERT_FALSE(command.ok()) << c.error;
        EXPECT_EQ(command.error(), c.error);
    }
}

TEST(CommandLine, BatchAllAndWatchOptions) {
    EXPECT_FALSE(parsed({"batch", "jobs"}).all);
    EXPECT_TRUE(parsed({"batch", "--all", "jobs"}).all);
    const Command plain = parsed({"watch", "in"});
    EXPECT_EQ(plain.subcommand, Subcommand::watch);
    EXPECT_EQ(plain.operands, Arguments({"in"}));
    EXPECT_FALSE(plain.once);
    EXPECT_EQ(plain.settle_ms, 1000u);  // a copy that pauses for less is not taken
    // The 200 belongs to --settle-ms, which leaves "in" as the operand although it comes after an
    // option.
    const Command scripted = parsed({"watch", "--settle-ms", "200", "in", "--once"});
    EXPECT_TRUE(scripted.once);
    EXPECT_EQ(scripted.settle_ms, 200u);
}

// Explorer passes the dropped files with no subcommand; only a first
// argument that names a file makes a drop, so a mistyped subcommand stays a
// usage error.
TEST(CommandLine, FilesWithoutSubcommandAreADrop) {
    struct Case {
        Arguments arguments;
        bool drop;
    };
    // Stands in for a look at the disk. It also claims "check" as a file, so that the row with
    // that name really tests a subcommand against a file.
    const auto names_file = [](const std::string& path) {
        return path == "A 订单.xml" || path == "check" || path == "订单";
    };
    // Only the first argument decides. In the first row neither "B.Sontrak.xml" nor "-o" is known
    // to names_file, yet both become operands; in the "conver" row a real file in second place
    // does not rescue the line.
    const Case cases[] = {
        {{"A 订单.xml", "B.Sontrak.xml", "-o"}, true},  // every argument a file, even "-o"
        {{"订单"}, true},
        {{"conver", "A 订单.xml"}, false},
        {{"check", "A 订单.xml"}, false},  // a subcommand wins over a file of its name
        {{"-q", "A 订单.xml"}, false},
    };
    for (const Case& c : cases) {
        auto command = parse_command_line(c.arguments, names_file);
        // ok() has to come first: rows that are no drop may be errors, which have no value to
        // read.
        const bool drop = command.ok() && command.value().subcommand == Subcommand::drop;
        EXPECT_EQ(drop, c.drop) << c.arguments.front();
        if (drop) {
            EXPECT_EQ(command.value().operands, c.arguments);
        }
    }
    // With no predicate passed, the name that made a drop in the first row is an unknown
    // subcommand.
    auto without = parse_command_line({"A 订单.xml"});
    ASSERT_FALSE(without.ok());
    EXPECT_EQ(without.error(), "没有子命令 A 订单.xml");
}

// The rule depends on the number of processes attached to the console alone, so it can be tested
// without one. Exactly 1 waits: with 0 nobody could press Enter, and with 2 or more the window
// outlives this process.
TEST(ConsoleRule, WaitsOnlyWhenTheConsoleIsItsOwn) {
    struct Case {
        std::uint32_t processes;
        bool waits;
    };
    const Case cases[] = {
        {0, false},  // no console (a service, output redirected everywhere) or POSIX
        {1, true},   // Explorer made the console for this process: a drop or a double-click
        {2, false},  // started from cmd or PowerShell, which shares its console
        {3, false},  // started by a script under cmd
    };
    for (const Case& c : cases) EXPECT_EQ(waits_for_enter(c.processes), c.waits) << c.processes;
}

// A usage error ends every command with 2; any other failure of the
// commands whose 1 is a failure ends with 1 (check and diff give 2 instead:
// their 1 is an answer).
TEST(ExitStatus, AUsageErrorIsTwoAndEveryOtherFailureOne) {
    // The table is written by hand, so a new ErrorKind goes untested until it gets a row here.
    const struct {
        ErrorKind kind;
        int status;
    } cases[] = {
        {ErrorKind::unspecified, 1},
        {ErrorKind::decoding, 1},
        {ErrorKind::xml, 1},
        {ErrorKind::no_panels, 1},
        {ErrorKind::nothing_selected, 1},
        {ErrorKind::input_output, 1},
        {ErrorKind::out_of_memory, 1},
        {ErrorKind::usage, 2},
        {ErrorKind::refused, 1},
        {ErrorKind::findings, 1},
        {ErrorKind::wrong_direction, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exit_status::of_failure(c.kind), c.status) << static_cast<int>(c.kind);
    // Shares the value 2 with a usage error, so a script cannot tell the two apart by status
    // alone.
    EXPECT_EQ(exit_status::not_checked, 2);
}

}  // namespace
}  // namespace dravel::tool
