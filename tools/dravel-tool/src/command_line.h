#pragma once

// dravel-tool's command line: a subcommand, then its options and operands in
// any order. Only the options a subcommand knows are accepted.

#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace dravel::tool {

enum class Subcommand { convert, back, check, batch, help, version };

struct Command {
    Subcommand subcommand = Subcommand::help;
    std::vector<std::string> operands;       // IN (convert, back), IN... (check), DIR (batch)
    std::optional<std::string> output;       // -o: output file, or output folder of batch
    bool to_stdout = false;                  // --stdout
    std::vector<std::string> barcodes;       // -b, trimmed, in the order given
    std::vector<std::string> barcode_files;  // --barcodes
    bool quiet = false;                      // -q
    bool verbose = false;                    // -v, --verbose: notes too
    bool force = false;                      // --force: written despite errors
    bool json = false;                       // --json (check)
    // help: the subcommand asked about (`help convert`, `convert --help`).
    std::optional<Subcommand> help_topic;
};

// The command, or the text of a usage error (which the program reports with
// exit status 2).
Result<Command> parse_command_line(const std::vector<std::string>& arguments);

// The name of a subcommand as typed.
const char* subcommand_name(Subcommand subcommand);

}  // namespace dravel::tool
