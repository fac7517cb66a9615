// check: converts in memory, writes nothing but a report on standard output.
#include <optional>

#include "base/output_text.h"
#include "commands.h"
#include "front_end/output_file.h"
#include "front_end/platform.h"
#include "job_lines.h"
#include "job_run.h"
#include "progress_line.h"

namespace dravel::tool {
namespace {

// Reads and converts one file in the direction its content stands for.
Result<JobOutcome> check_file(const std::string& path, bool show_progress) {
    auto bytes = read_input(path);
    if (!bytes) return std::move(bytes).take_error();
    ProgressLine progress(show_progress);
    JobRequest request;
    request.progress = [&](std::uint64_t number, std::uint64_t total, std::string_view name) {
        progress.show(number, total, name);
    };
    auto job = run_job(bytes.value(), request);
    if (!job) return fail(conversion_failure(path, job.error()));
    return job;
}

std::string report_text(const std::string& path, const JobOutcome& job, bool verbose) {
    const findings::JobCounts& counts = job.findings.counts;
    std::string text = path + "\n";
    text += job.start.direction == Direction::forward ? "  Mirelda 板件清单（convert 方向）: "
                                                      : "  Sontrak 生产文件（back 方向）: ";
    text += "板件 " + integer_text(job.end.total) + " 块，转换 " + integer_text(job.end.converted) +
            " 块，跳过 " + integer_text(job.end.total - job.end.converted) + " 块\n";
    for (const std::string& line : finding_lines(job.findings, verbose)) text += "  " + line + "\n";
    const std::uint64_t needing_look = counts.errors + counts.warnings;
    if (needing_look == 0) {
        text += "  结论: 没有需要检查的项目";
    } else {
        text += "  结论: " + integer_text(needing_look) + " 项需要检查（错误 " +
                integer_text(counts.errors) + " 项，警告 " + integer_text(counts.warnings) +
                " 项）";
    }
    if (counts.notes > 0 && !verbose)
        text += "；说明 " + integer_text(counts.notes) + " 项（-v 显示）";
    return text + "\n";
}

}  // namespace

int run_check(const Command& command) {
    // The report would land in an input that standard output is redirected to.
    if (auto refused = refuse_input_as_output({}, command.operands); !refused) {
        tell(refused.error());
        return status_usage;
    }
    std::size_t failed = 0;
    std::size_t needing_look = 0;
    for (const std::string& path : command.operands) {
        const std::optional<Result<JobOutcome>> checked =
            unless_memory_runs_out([&] { return check_file(path, !command.json); });
        if (!checked) {
            platform::report_out_of_memory(path);
            ++failed;
            continue;
        }
        if (!*checked) {
            tell(checked->error());
            ++failed;
            continue;
        }
        const JobOutcome& job = checked->value();
        if (job.findings.counts.errors + job.findings.counts.warnings > 0) ++needing_look;
        // Each file's report as soon as it is known: a long run shows its progress.
        const std::string report = command.json ? json_line(path, job.findings) + "\n"
                                                : report_text(path, job, command.verbose);
        if (!print(report)) return status_usage;
    }
    if (command.operands.size() > 1 && !command.json) {
        if (!print("合计: " + integer_text(command.operands.size()) + " 个文件，" +
                   integer_text(needing_look) + " 个需要检查，" + integer_text(failed) +
                   " 个无法检查\n")) {
            return status_usage;
        }
    }
    if (failed > 0) return status_usage;
    return needing_look > 0 ? status_failed : status_ok;
}

}  // namespace dravel::tool
