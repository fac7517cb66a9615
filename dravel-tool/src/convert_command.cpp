// convert and back: one document, all panels or those of given barcodes,
// written only when the findings allow it.
#include <algorithm>
#include <optional>
#include <variant>

#include "base/output_text.h"
#include "commands.h"
#include "front_end/document_writer.h"
#include "front_end/file_trouble.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "job/job_run.h"
#include "progress_line.h"
#include "tool/barcode_list.h"
#include "tool/barcode_suggestions.h"
#include "tool/job_diff.h"
#include "tool/job_lines.h"
#include "viewer/preview_page.h"

namespace dravel::tool {
namespace {

// -b first, then each file's barcodes in file order.
Result<std::vector<std::string>> collect_barcodes(const Command& command) {
    std::vector<std::string> barcodes = command.barcodes;
    for (const std::string& path : command.barcode_files) {
        auto bytes = platform::read_file(path);
        if (!bytes) return file_failure("无法读取条码文件", path, PathUse::read, bytes.error());
        auto listed = parse_barcode_list(bytes.value());
        if (!listed) return fail("条码文件 " + path + " " + listed.error());
        // An empty file would silently select every panel.
        if (listed.value().empty()) return fail("条码文件 " + path + " 中没有条码");
        barcodes.insert(barcodes.end(), listed.value().begin(), listed.value().end());
    }
    return barcodes;
}

// The selection keys of a job's panels, for telling a re-cut what it may
// have meant: every key, and those that are the panels' own barcodes rather
// than the stand-in of a panel without one. A conversion that makes no
// document and judges nothing; no keys when the job does not convert.
struct JobKeys {
    std::vector<std::string> all;
    std::vector<std::string> barcodes;
};

JobKeys job_keys(std::string_view input) {
    JobKeys keys;
    const ReportSink collect = [&](const ReportEvent& event) -> Result<void> {
        if (const auto* panel = std::get_if<PanelReport>(&event)) {
            keys.all.push_back(panel->key);
            if (has_own_barcode(*panel)) keys.barcodes.push_back(panel->key);
        }
        return success();
    };
    if (!convert_with_report(input, {.direction = Direction::by_content}, DocumentSink{}, collect))
        return {};
    return keys;
}

// "已按 --force 写入，其中有 4 项错误", or nothing when nothing was forced.
std::optional<std::string> forced_line(const JobOutcome& job) {
    const std::uint64_t errors = job.findings.counts.errors;
    const std::vector<std::string>& missing = job.start.missing_barcodes;
    if (errors == 0 && missing.empty()) return std::nullopt;
    std::string line = "已按 --force 写入，其中";
    if (errors > 0) line += "有 " + integer_text(errors) + " 项错误";
    if (errors > 0 && !missing.empty()) line += "，";
    if (!missing.empty()) {
        // Piece by piece: GCC 12 reports a false -Wrestrict for "literal + temporary".
        if (errors == 0) line += ' ';
        line += integer_text(missing.size());
        line += " 个条码没有对应的板件";
    }
    return line;
}

// Where the document goes (neither copied nor moved: the writer may hold
// an open file): standard output, held until the end since it
// cannot be taken back, or the temporary file beside the output; either is
// written out only at `finish`.
class Destination {
public:
    Destination(const Command& command, std::string output_path)
        : to_stdout_(command.to_stdout),
          path_(std::move(output_path)),
          writer_(to_stdout_ ? DocumentWriter::to_standard_output()
                             : DocumentWriter::to_file(path_, FailureWording::explained)) {}

    Result<void> write(std::string_view piece) { return writer_.write(piece); }

    // Prints its own message on failure.
    bool finish() {
        if (auto written = writer_.finish(); !written) {
            tell(written.error());
            return false;
        }
        return true;
    }

    std::string name() const { return to_stdout_ ? std::string("标准输出") : path_; }
    std::string done() const {
        return to_stdout_ ? std::string("已输出到标准输出") : "已写入 " + path_;
    }

private:
    bool to_stdout_;
    std::string path_;
    DocumentWriter writer_;
};

// How many finding lines a dropped file shows: with its summary and total,
// a few files fit on one screen.
constexpr std::size_t dropped_finding_lines = 10;

// A dropped file that needs a look gets its preview page beside it, which
// its window then points to; nothing when there is none to write. Tells why
// a page could not be written.
LineCap dropped_cap(const JobOutcome& job, const std::string& input_path,
                    const std::vector<std::string>& inputs) {
    LineCap cap{dropped_finding_lines, {}};
    if (job.findings.counts.errors + job.findings.counts.warnings == 0 || !job.preview) return cap;
    const std::string page_path = path_with_extension(input_path, native_path_style, "html");
    if (auto refused = refuse_input_as_output(page_path, inputs); !refused) {
        tell(refused.error());
        return cap;
    }
    if (auto written = write_output_file(page_path, view::preview_page(*job.preview),
                                         FailureWording::explained);
        !written) {
        tell("预览页面未写入: " + written.error());
        return cap;
    }
    cap.page = std::string(file_name(page_path));
    return cap;
}

// Writes the document when the findings allow it, and tells what became of it.
FileResult settle(const Command& command, const JobOutcome& job, Destination& destination,
                  const LineCap& cap, const std::vector<std::string>& suggestions) {
    std::vector<std::string> lines = finding_lines(job.findings, command.verbose, cap);
    lines.insert(lines.end(), suggestions.begin(), suggestions.end());
    if (const auto reason = write_refusal(job, command.force)) {
        for (const std::string& line : lines) tell(line);
        // Someone who dropped the file has no options to give.
        tell("未写入 " + destination.name() + ": " + *reason +
             (cap.lines > 0 ? "（请在设计软件中改正后重新导出）"
                            : "（确认无误后可加 --force 强制写入）"));
        return {status_failed, true};
    }
    // A failed write is the one line of the failure, as every failure is.
    if (!destination.finish()) return {status_failed, false};
    for (const std::string& line : lines) tell(line);
    if (const auto forced = forced_line(job)) tell(*forced);
    if (const std::string summary = warning_summary(job.findings, cap.page); !summary.empty())
        tell(summary);
    tell(destination.done() + ": " + panel_counts(job.end));
    return {status_ok, job.findings.counts.errors + job.findings.counts.warnings > 0};
}

// The files no output may be: the input, the barcode files and, for a drop,
// every dropped file.
std::vector<std::string> protected_files(const Command& command, const std::string& input_path,
                                         const ConvertHow& how) {
    std::vector<std::string> inputs = command.barcode_files;
    inputs.insert(inputs.begin(), input_path);
    inputs.insert(inputs.end(), how.protected_inputs.begin(), how.protected_inputs.end());
    return inputs;
}

// A document whose panels none of the barcodes names: said so, not as a
// document without panels, with what each barcode may have meant. False when
// that is not why the conversion failed.
bool told_none_named(const std::string& input_path, std::string_view input,
                     const std::vector<std::string>& barcodes) {
    const JobKeys keys = job_keys(input);
    const bool none_named =
        std::none_of(barcodes.begin(), barcodes.end(), [&](const std::string& barcode) {
            return std::find(keys.all.begin(), keys.all.end(), barcode) != keys.all.end();
        });
    if (keys.all.empty() || !none_named) return false;
    for (const std::string& line : suggestion_lines(barcodes, keys.barcodes)) tell(line);
    tell(input_path + ": 指定的条码都没有对应的板件: " + barcode_names(barcodes));
    return true;
}

// The input's bytes when they are to be read now; none when the caller
// handed them over (a drop has read them already).
Result<std::optional<platform::FileBytes>> bytes_to_read(const std::string& input_path,
                                                         const ConvertHow& how) {
    if (how.input_bytes) return std::optional<platform::FileBytes>{};
    auto input = read_input(input_path);
    if (!input) return std::move(input).take_error();
    return std::optional<platform::FileBytes>(std::move(input).value());
}

std::string failure_line(const std::string& input_path, const Error& error,
                         const std::vector<std::string>& barcodes) {
    std::string line = conversion_failure(input_path, error);
    if (!barcodes.empty()) line += "（指定的条码: " + barcode_names(barcodes) + "）";
    return line;
}

FileResult convert_input(const Command& command, const std::string& input_path,
                         const ConvertHow& how) {
    const auto output_for = [&](Direction direction) -> std::string {
        if (command.to_stdout) return {};
        if (command.output) return *command.output;
        return direction == Direction::forward ? default_output_path(input_path, native_path_style)
                                               : reverse_output_path(input_path, native_path_style);
    };
    const std::vector<std::string> inputs = protected_files(command, input_path, how);
    std::optional<Destination> destination;
    // A command that names the direction refuses before anything is read; a
    // drop learns it from the document, before anything is written.
    if (how.direction) {
        const std::string output_path = output_for(*how.direction);
        if (auto refused = refuse_input_as_output(output_path, inputs); !refused) {
            tell(refused.error());
            return {};
        }
        destination.emplace(command, output_path);
    }

    auto barcodes = collect_barcodes(command);
    if (!barcodes) {
        tell(barcodes.error());
        return {};
    }
    auto read = bytes_to_read(input_path, how);
    if (!read) {
        tell(read.error());
        return {};
    }
    const std::string_view input = how.input_bytes ? *how.input_bytes : read.value()->view();
    std::optional<std::string> refused;
    ProgressLine progress(!command.quiet);
    JobRequest request;
    request.direction = how.direction;
    request.barcodes = barcodes.value();
    request.on_start = [&](const ReportStart& start) -> Result<void> {
        if (destination) return success();
        const std::string output_path = output_for(start.direction);
        if (auto checked = refuse_input_as_output(output_path, inputs); !checked) {
            refused = checked.error();
            return checked;
        }
        destination.emplace(command, output_path);
        return success();
    };
    request.sink = [&](std::string_view piece) { return destination->write(piece); };
    request.progress = [&](std::uint64_t number, std::uint64_t total, std::string_view name) {
        progress.show(number, total, name);
    };
    if (how.dropped) request.preview_source_name = std::string(file_name(input_path));
    auto ran = run_job(input, request);
    progress.clear();
    if (refused) {
        tell(*refused);
        return {};
    }
    if (!ran && !barcodes.value().empty() && told_none_named(input_path, input, barcodes.value()))
        return {};
    if (!ran || !destination) {
        tell(failure_line(input_path, ran ? Error{} : ran.failure(), barcodes.value()));
        return {};
    }
    const LineCap cap = how.dropped ? dropped_cap(ran.value(), input_path, inputs) : LineCap{};
    const std::vector<std::string>& missing = ran.value().start.missing_barcodes;
    const std::vector<std::string> suggestions =
        missing.empty() ? std::vector<std::string>{}
                        : suggestion_lines(missing, job_keys(input).barcodes);
    return settle(command, ran.value(), *destination, cap, suggestions);
}

}  // namespace

std::string_view file_name(std::string_view path) {
    const std::string_view separators = native_path_style == PathStyle::windows ? "/\\" : "/";
    const std::size_t slash = path.find_last_of(separators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FileResult convert_file_result(const Command& command, const std::string& input_path,
                               const ConvertHow& how) {
    if (const auto result =
            unless_memory_runs_out([&] { return convert_input(command, input_path, how); })) {
        return *result;
    }
    platform::report_out_of_memory(input_path);
    return {};
}

int convert_file(const Command& command, const std::string& input_path, const ConvertHow& how) {
    return convert_file_result(command, input_path, how).status;
}

int run_convert(const Command& command) {
    ConvertHow how;
    how.direction =
        command.subcommand == Subcommand::back ? Direction::reverse : Direction::forward;
    return convert_file(command, command.operands.front(), how);
}

}  // namespace dravel::tool
