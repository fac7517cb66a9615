// convert and back: one document, all panels or those of given barcodes.
#include "barcode_list.h"
#include "commands.h"
#include "conversion.h"
#include "main/file_trouble.h"
#include "main/output_file.h"
#include "main/output_path.h"
#include "main/platform.h"

namespace dravel::tool {
namespace {

// -b first, then each file's barcodes in file order.
Result<std::vector<std::string>> collect_barcodes(const Command& command) {
    // Starts from a copy, as the command is read-only here. Repeated barcodes are kept, since
    // check_barcodes reports each one once.
    std::vector<std::string> barcodes = command.barcodes;
    for (const std::string& path : command.barcode_files) {
        auto bytes = platform::read_file(path);
        if (!bytes)
            return fail(failure_message("无法读取条码文件", path, PathUse::read, bytes.error()));
        auto listed = parse_barcode_list(bytes.value());
        if (!listed) return fail("条码文件 " + path + " " + listed.error());
        // An empty file would silently select every panel.
        if (listed.value().empty()) return fail("条码文件 " + path + " 中没有条码");
        barcodes.insert(barcodes.end(), listed.value().begin(), listed.value().end());
    }
    return barcodes;
}

}  // namespace

// Reading, checking and converting all finish before anything is written, so a failure in those
// steps leaves an existing output file as it was. Messages go through tell to standard error, and
// each failure returns status_failed after one of them.
int run_convert(const Command& command) {
    const Direction direction =
        command.subcommand == Subcommand::back ? Direction::reverse : Direction::forward;
    // Needs at least one operand. The command-line parser guarantees this by rejecting convert and
    // back without an input file.
    const std::string& input_path = command.operands.front();
    // The first choice that applies wins: --stdout needs no path, then -o is taken as given, then
    // the name is derived from the input. By default a.xml becomes a.Sontrak.xml for convert and
    // a.Mirelda.xml for back.
    const std::string output_path = command.to_stdout ? std::string()
                                    : command.output  ? *command.output
                                    : direction == Direction::forward
                                        ? default_output_path(input_path, native_path_style)
                                        : reverse_output_path(input_path, native_path_style);
    // The barcode files count as inputs too, so that the output cannot replace a list the operator
    // still needs. The test runs before any file is read.
    std::vector<std::string> inputs = command.barcode_files;
    inputs.insert(inputs.begin(), input_path);
    if (auto refused = refuse_input_as_output(output_path, inputs); !refused) {
        tell(refused.error());
        return status_failed;
    }

    auto barcodes = collect_barcodes(command);
    if (!barcodes) {
        tell(barcodes.error());
        return status_failed;
    }
    auto input = platform::read_file(input_path);
    if (!input) {
        tell(failure_message("无法读取", input_path, PathUse::read, input.error()));
        return status_failed;
    }
    auto converted = convert_job(input.value(), direction, barcodes.value());
    if (!converted) {
        tell(converted.error());
        return status_failed;
    }
    const JobConversion& job = converted.value();

    for (const std::string& line : job.selection_warnings) tell(line);
    if (!command.quiet) {
        for (const std::string& line : job.result.log) tell(line);
    }
    // Quiet or not, the skipped panels are shown; the reverse direction has
    // them among its log lines, already shown when not quiet.
    if (direction == Direction::forward || command.quiet) {
        for (const std::string& line : skipped_lines(job.result, direction)) tell(line);
    }

    if (command.to_stdout) {
        // Only the document goes to standard output. The summary goes to standard error, so a pipe
        // or redirect receives nothing but XML.
        if (!print(job.result.document)) return status_failed;
        tell("已输出到标准输出: " + panel_counts(job.result));
        return status_ok;
    }
    // The summary line below is reached only after a successful write, so it can be taken as
    // confirmation that the file exists.
    if (auto written =
            write_output_file(output_path, job.result.document, FailureWording::explained);
        !written) {
        tell(written.error());
        return status_failed;
    }
    tell("已写入 " + output_path + ": " + panel_counts(job.result));
    return status_ok;
}

}  // namespace dravel::tool
