/*
 * Pins down how argument lists become a Command and which exact text each usage error carries.
 * Accepted input goes through one helper that unwraps the result, while the error cases call the
 * parser directly to read its message. The arguments are plain strings, and the file names in them
 * are never opened.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel::tool {
namespace {

using Arguments = std::vector<std::string>;

// EXPECT is used because ASSERT can only leave a function that returns void. After a failed parse
// the caller gets a default Command, so its remaining checks run without reading a value that is
// not there.
Command parsed(const Arguments& arguments) {
    auto command = parse_command_line(arguments);
    EXPECT_TRUE(command.ok()) << (command.ok() ? "" : command.error());
    return command.ok() ? command.value() : Command{};
}

TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    // The two -b options stand on either side of the operand to show that their order survives: "
    // A1 " and "B2" give A1, B2. The barcode file is kept as a path, apart from those barcodes.
    const Command command = parsed({"convert", "-b", " A1 ", "job.xml", "-q", "-o", "out.xml", "-b",
                                    "B2", "--barcodes", "list.txt"});
    EXPECT_EQ(command.subcommand, Subcommand::convert);
    EXPECT_EQ(command.operands, Arguments({"job.xml"}));
    EXPECT_EQ(command.output, "out.xml");
    EXPECT_EQ(command.barcodes, Arguments({"A1", "B2"}));  // trimmed, as panel keys are
    EXPECT_EQ(command.barcode_files, Arguments({"list.txt"}));
    EXPECT_TRUE(command.quiet);
    EXPECT_FALSE(command.to_stdout);
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    // The file name starts like the option -q. After the double dash it must become an operand,
    // with quiet still off and the dashes themselves not listed.
    const Command command = parsed({"back", "--stdout", "--", "-q.xml"});
    EXPECT_EQ(command.operands, Arguments({"-q.xml"}));
    EXPECT_TRUE(command.to_stdout);
    EXPECT_FALSE(command.quiet);
}

TEST(CommandLine, CheckTakesSeveralFilesAndBatchAnOutputFolder) {
    EXPECT_EQ(parsed({"check", "a.xml", "b.xml"}).operands, Arguments({"a.xml", "b.xml"}));
    const Command batch = parsed({"batch", "jobs", "-o", "out"});
    EXPECT_EQ(batch.operands, Arguments({"jobs"}));
    EXPECT_EQ(batch.output, "out");
}

TEST(CommandLine, JudgingOptions) {
    const Command check = parsed({"check", "--json", "a.xml", "-v"});
    EXPECT_TRUE(check.json);
    EXPECT_TRUE(check.verbose);
    // The flags not given are checked too, so that setting one does not switch on another.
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
    // The topic is the subcommand the help request belongs to, written before or after it, and
    // stays empty for general help. The unknown option -x shows that help is answered instead of a
    // usage error.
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
        // The first argument labels a failure, so each case here needs at least one argument.
        EXPECT_EQ(command.subcommand, c.subcommand) << c.arguments.front();
        EXPECT_EQ(command.help_topic, c.topic) << c.arguments.front();
    }
}

TEST(CommandLine, UsageErrorsNameTheProblem) {
    struct Case {
        Arguments arguments;
        std::string error;
    };
    // Texts are compared whole, so rewording a message means changing it here. Several options,
    // such as --json and --force, are valid elsewhere and are refused only for the subcommand
    // given. The blank barcode " \t" is refused because trimming leaves nothing.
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
    };
    for (const Case& c : cases) {
        auto command = parse_command_line(c.arguments);
        // ASSERT ends the test before error() is read from a command that was accepted. The
        // expected text is the label, because the first case has no arguments to show.
        ASSERT_FALSE(command.ok()) << c.error;
        EXPECT_EQ(command.error(), c.error);
    }
}

}  // namespace
}  // namespace dravel::tool
