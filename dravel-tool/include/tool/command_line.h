#pragma once

// dravel-tool's command line: a subcommand, then its options and operands in
// any order. Only the options a subcommand knows are accepted.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace dravel::tool {

// `drop`: files given with no subcommand, as Explorer passes the files
// dropped on the program.
enum class Subcommand { convert, back, check, diff, batch, watch, drop, help, version };

struct Command {
    Subcommand subcommand = Subcommand::help;
    std::vector<std::string>
        operands;  // IN (convert, back), IN... (check, drop), OLD NEW (diff), DIR
    std::optional<std::string> output;       // -o: output file, or output folder of batch
    bool to_stdout = false;                  // --stdout
    std::vector<std::string> barcodes;       // -b, trimmed, in the order given
    std::vector<std::string> barcode_files;  // --barcodes
    bool quiet = false;                      // -q
    bool verbose = false;                    // -v, --verbose: notes too
    bool force = false;                      // --force: written despite errors
    bool json = false;                       // --json (check, diff)
    std::optional<std::string> recut;        // --recut (diff): the added and changed panels
    bool all = false;                        // --all (batch): up-to-date jobs too
    bool once = false;                       // --once (watch): what is complete now, then end
    std::uint32_t settle_ms = 1000;          // --settle-ms (watch): how long a job stays unchanged
    // help: the subcommand asked about (`help convert`, `convert --help`).
    std::optional<Subcommand> help_topic;
};

// The command, or the text of a usage error (which the program reports with
// exit status 2).
// `names_file` tells whether an argument names an existing file or folder:
// a first argument that is no subcommand but such a file makes the line a
// drop of every argument. Without it there is no drop.
Result<Command> parse_command_line(
    const std::vector<std::string>& arguments,
    const std::function<bool(const std::string&)>& names_file = nullptr);

// Whether the program waits for Enter before it ends, given how many
// processes share its console: only when the console is its own (Windows
// made it for a drop or a double-click and closes it with the program),
// never when it was started from a console or a script (several processes,
// or no console at all).
bool waits_for_enter(std::uint32_t console_processes);

// The name of a subcommand as typed.
const char* subcommand_name(Subcommand subcommand);

}  // namespace dravel::tool
