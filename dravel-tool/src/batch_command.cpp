// batch: every Mirelda document directly in a folder, one after the other.
#include <algorithm>
#include <optional>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "commands.h"
#include "front_end/document_writer.h"
#include "front_end/file_trouble.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "job/job_run.h"
#include "progress_line.h"
#include "tool/job_lines.h"

namespace dravel::tool {
namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

// Outputs of an earlier run (ours or back's) are not inputs of the next.
bool is_batch_input(const platform::FolderEntry& entry) {
    return !entry.is_directory && ends_with_ignoring_case(entry.name, ".xml") &&
           !ends_with_ignoring_case(entry.name, ".sontrak.xml") &&
           !ends_with_ignoring_case(entry.name, ".mirelda.xml");
}

// One input and where its document goes; a job refused before anything is
// converted carries the reason.
struct BatchJob {
    std::string name;
    std::string input_path;
    std::string output_path;
    std::optional<std::string> refusal;
};

// Every output path is known before the first conversion, so that no job's
// document can replace another job's, nor one of the inputs: both jobs of a
// pair with one output fail, and nothing is written for them.
std::vector<BatchJob> plan_jobs(const std::vector<std::string>& names, const std::string& folder,
                                const std::string& output_folder) {
    std::vector<BatchJob> jobs;
    std::vector<platform::FileIdentity> inputs;
    std::vector<platform::FileIdentity> outputs;
    for (const std::string& name : names) {
        BatchJob job{name, path_in_folder(folder, name, native_path_style),
                     path_in_folder(output_folder, default_output_path(name, native_path_style),
                                    native_path_style),
                     std::nullopt};
        inputs.push_back(platform::identify_file(job.input_path));
        outputs.push_back(platform::identify_file(job.output_path));
        jobs.push_back(std::move(job));
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        for (std::size_t k = 0; k < jobs.size() && !jobs[i].refusal; ++k) {
            if (platform::same_file(outputs[i], inputs[k]))
                jobs[i].refusal = input_as_output_message(jobs[i].output_path, jobs[k].input_path);
        }
        for (std::size_t k = 0; k < jobs.size() && !jobs[i].refusal; ++k) {
            if (k != i && platform::same_file(outputs[i], outputs[k])) {
                jobs[i].refusal = "与 " + jobs[k].name + " 的输出是同一个文件 " +
                                  jobs[i].output_path + "，两个都不转换";
            }
        }
    }
    return jobs;
}

// How far a file's time may lie ahead of the clock and still count as the
// present: file systems that keep times in steps of two seconds (FAT) round
// the time of a file just written up to the next step.
constexpr std::int64_t clock_tolerance_seconds = 2;

// The root end tag that closes every document the forward conversion writes.
constexpr std::string_view document_end_tag = "</ProducData_ExpXML>";
// Enough of a document's end to find that tag behind white space an editor
// may have added.
constexpr std::size_t document_end_size = 4096;

bool ends_with_document_end(const std::string& path) {
    auto end = platform::read_file_end(path, document_end_size);
    if (!end) return false;
    std::string_view text = end.value();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text.ends_with(document_end_tag);
}

// A job converted by an earlier run and not changed since: its output is
// newer than the job, not dated in the future (a clock that ran ahead would
// hide every edit until it is caught up with), and whole (a run that was cut
// short, or a copy that was, leaves no closing tag).
bool is_up_to_date(const BatchJob& job) {
    const auto input = platform::stamp_file(job.input_path);
    const auto output = platform::stamp_file(job.output_path);
    if (!input || !output || output->modified <= input->modified) return false;
    const std::int64_t latest =
        platform::file_time_now() + clock_tolerance_seconds * platform::file_time_second();
    return output->modified <= latest && ends_with_document_end(job.output_path);
}

// Converts one file into the temporary file beside its output and puts it in
// place only when it has no error finding, or when forced.
struct FileOutcome {
    JobOutcome job;
    std::string output_path;
    bool written = false;
    // A Sontrak document with a plain name (a re-cut saved as 重切.xml): the
    // output of an earlier run, not a job; nothing was converted.
    bool is_document = false;
};

Result<FileOutcome> convert_one(const Command& command, const std::string& input_path,
                                const std::string& output_path) {
    auto bytes = read_input(input_path);
    if (!bytes) return std::move(bytes).take_error();
    DocumentWriter writer = DocumentWriter::to_file(output_path, FailureWording::explained);
    ProgressLine progress(!command.quiet);
    JobRequest request;
    bool is_document = false;
    // The content decides, as for every program; the end of the name is only
    // the first, cheap sieve.
    request.on_start = [&](const ReportStart& start) -> Result<void> {
        if (start.direction == Direction::forward) return success();
        is_document = true;
        return fail("Sontrak");
    };
    request.sink = [&](std::string_view piece) { return writer.write(piece); };
    request.progress = [&](std::uint64_t number, std::uint64_t total, std::string_view name) {
        progress.show(number, total, name);
    };
    auto job = run_job(bytes.value(), request);
    progress.clear();
    if (is_document) return FileOutcome{{}, output_path, false, true};
    if (!job) {
        const Error& failure = job.failure();
        return Error{conversion_error(failure), failure.kind, failure.cause};
    }
    FileOutcome outcome{std::move(job).value(), output_path, false, false};
    if (!write_refusal(outcome.job, command.force)) {
        if (auto written = writer.finish(); !written) return std::move(written).take_error();
        outcome.written = true;
    }
    return outcome;
}

// The file's lines; false when it was not written.
bool report_file(const Command& command, const std::string& progress, const FileOutcome& outcome) {
    const findings::JobCounts& counts = outcome.job.findings.counts;
    const std::vector<std::string> lines = finding_lines(outcome.job.findings, command.verbose);
    if (!outcome.written) {
        std::string line = progress;
        line += "失败: 有 ";
        line += integer_text(counts.errors);
        line += " 项错误，未写入 ";
        line += outcome.output_path;
        tell(line);
    } else {
        if (command.quiet && lines.empty()) return true;
        std::string line = progress;
        line += panel_counts(outcome.job.end);
        if (counts.errors > 0) {
            line += "，已按 --force 写入，其中有 ";
            line += integer_text(counts.errors);
            line += " 项错误";
        }
        tell(line);
    }
    for (const std::string& found : lines) tell("  " + found);
    if (outcome.written) {
        if (const std::string summary = warning_summary(outcome.job.findings); !summary.empty())
            tell("  " + summary);
    }
    return outcome.written;
}

// What became of one job of the folder.
enum class JobResult { converted, failed, up_to_date, document };

// The job names of the folder, in order; entries that are not regular files
// are told and left alone: a pipe or a device would block or never end.
Result<std::vector<std::string>> job_names(const std::string& folder) {
    auto entries = platform::list_folder(folder);
    if (!entries) {
        return file_failure("无法读取文件夹", folder, PathUse::folder, entries.error());
    }
    std::vector<std::string> names;
    std::vector<std::string> not_files;
    for (const platform::FolderEntry& entry : entries.value()) {
        if (!is_batch_input(entry)) continue;
        (entry.is_regular_file ? names : not_files).push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    std::sort(not_files.begin(), not_files.end());
    for (const std::string& name : not_files) tell("跳过 " + name + ": 不是普通文件");
    return names;
}

// "[3/40] "
std::string position_text(std::size_t index, std::size_t count) {
    std::string text = "[";
    text += integer_text(index + 1);
    text += '/';
    text += integer_text(count);
    text += "] ";
    return text;
}

JobResult run_job_of_folder(const Command& command, const BatchJob& job, std::size_t index,
                            std::size_t count) {
    const std::string position = position_text(index, count);
    const std::string progress = position + job.name + ": ";
    if (job.refusal) {
        tell(progress + "失败: " + *job.refusal);
        return JobResult::failed;
    }
    if (!command.all && is_up_to_date(job)) {
        if (!command.quiet) tell(progress + "已是最新，跳过");
        return JobResult::up_to_date;
    }
    const std::optional<Result<FileOutcome>> converted = unless_memory_runs_out(
        [&] { return convert_one(command, job.input_path, job.output_path); });
    if (!converted) {
        tell(progress + "失败: 内存不足: " + job.input_path);
        return JobResult::failed;
    }
    if (!*converted) {
        tell(progress + "失败: " + converted->error());
        return JobResult::failed;
    }
    if (converted->value().is_document) {
        tell(position + "跳过 " + job.name + ": 是 Sontrak 生产文件");
        return JobResult::document;
    }
    return report_file(command, progress, converted->value()) ? JobResult::converted
                                                              : JobResult::failed;
}

}  // namespace

int run_batch(const Command& command) {
    const std::string& folder = command.operands.front();
    auto names = job_names(folder);
    if (!names) {
        tell(names.error());
        return status_failed;
    }
    if (names.value().empty()) {
        tell("文件夹 " + folder + " 中没有要转换的 .xml 文件");
        return status_failed;
    }

    const std::string& output_folder = command.output ? *command.output : folder;
    const std::vector<BatchJob> jobs = plan_jobs(names.value(), folder, output_folder);
    std::size_t failed = 0;
    std::size_t up_to_date = 0;
    std::size_t documents = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        switch (run_job_of_folder(command, jobs[i], i, jobs.size())) {
            case JobResult::converted: break;
            case JobResult::failed: ++failed; break;
            case JobResult::up_to_date: ++up_to_date; break;
            case JobResult::document: ++documents; break;
        }
    }
    std::string total = "合计: " + integer_text(jobs.size()) + " 个文件，成功 " +
                        integer_text(jobs.size() - failed - up_to_date - documents) + " 个，失败 " +
                        integer_text(failed) + " 个";
    if (up_to_date > 0) total += "，已是最新 " + integer_text(up_to_date) + " 个";
    if (documents > 0) total += "，跳过 Sontrak 生产文件 " + integer_text(documents) + " 个";
    tell(total);
    return failed == 0 ? status_ok : status_failed;
}

}  // namespace dravel::tool
