#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/conversion_report.h"
#include "exit_status.h"
#include "front_end/console.h"
#include "tool/command_line.h"

namespace dravel::tool {

// Each gives the exit status.
int run_tool(const std::vector<std::string>& arguments);
int run_convert(const Command& command);  // convert and back
int run_check(const Command& command);
int run_diff(const Command& command);
int run_batch(const Command& command);
int run_drop(const Command& command);   // files with no subcommand
int run_watch(const Command& command);  // the hot folder

// The name of a file without its folder ("a.xml" for "jobs/a.xml").
std::string_view file_name(std::string_view path);

// The last line of a drop: "合计: 3 个文件，成功 2 个（需检查 1 个），失败 1 个:
// C.xml", the failed files named (a few, then "等").
std::string drop_total(std::size_t files, std::size_t needing_look,
                       const std::vector<std::string_view>& failed);

// How convert_file takes its input.
struct ConvertHow {
    // The direction the command stands for; none lets the document decide,
    // and its default output is then that of its direction.
    std::optional<Direction> direction;
    // Files that must not be written besides the input and the barcode files.
    std::vector<std::string> protected_inputs;
    // The input's bytes when the caller has read them already: a file is
    // read once, so that what is converted is what the caller looked at.
    std::optional<std::string_view> input_bytes;
    // Files dropped on the program: a person reads the window, so each
    // file's findings are cut to a screenful, its preview page is written
    // beside it when something needs a look, and no advice names an option.
    bool dropped = false;
};

// What became of one input: the exit status, and whether it was written
// with warnings (or forced errors) that need a look.
struct FileResult {
    int status = status_failed;
    bool needs_look = false;
};
// One input converted as convert and back do, to -o, to standard output or
// to its default output, written only when the findings allow it; every
// line to standard error, ending with the summary or the failure.
int convert_file(const Command& command, const std::string& input_path, const ConvertHow& how);
FileResult convert_file_result(const Command& command, const std::string& input_path,
                               const ConvertHow& how);

}  // namespace dravel::tool
