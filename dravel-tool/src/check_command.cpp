// check: converts in memory, writes nothing but a report on standard output.
#include <optional>

#include "base/output_text.h"
#include "commands.h"
#include "front_end/output_file.h"
#include "front_end/platform.h"
#include "job/job_run.h"
#include "progress_line.h"
#include "tool/job_lines.h"

namespace dravel::tool {
namespace {

// Why a file could not be checked, as scripts tell the kinds apart.
constexpr std::string_view unreadable_kind = "read";
constexpr std::string_view unconvertible_kind = "conversion";
constexpr std::string_view out_of_memory_kind = "out_of_memory";

// Converts one file's bytes in the direction its content stands for.
Result<JobOutcome> check_bytes(const std::string& path, std::string_view bytes,
                               bool show_progress) {
    ProgressLine progress(show_progress);
    JobRequest request;
    request.progress = [&](std::uint64_t number, std::uint64_t total, std::string_view name) {
        progress.show(number, total, name);
    };
    auto job = run_job(bytes, request);
    if (!job) {
        const Error& failure = job.failure();
        return Error{conversion_failure(path, failure), failure.kind, failure.cause};
    }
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
        return exit_status::not_checked;
    }
    std::size_t failed = 0;
    std::size_t needing_look = 0;
    // A file that cannot be checked is told on standard error as always and,
    // for scripts reading the JSON, has its own line there too.
    bool report_failed = false;
    const auto cannot_check = [&](const std::string& path, std::string_view kind,
                                  const std::string& text) {
        ++failed;
        if (command.json && !report_failed)
            report_failed = !print(json_error_line(path, kind, text) + "\n");
    };
    for (const std::string& path : command.operands) {
        if (report_failed) return exit_status::not_checked;
        const auto bytes = unless_memory_runs_out([&] { return read_input(path); });
        if (bytes && !*bytes) {
            tell(bytes->error());
            cannot_check(path, unreadable_kind, bytes->error());
            continue;
        }
        const std::optional<Result<JobOutcome>> checked = bytes ? unless_memory_runs_out([&] {
            return check_bytes(path, bytes->value(), !command.json);
        })
                                                                : std::nullopt;
        if (!checked) {
            platform::report_out_of_memory(path);
            try {
                cannot_check(path, out_of_memory_kind, "内存不足: " + path);
            } catch (const std::bad_alloc&) {
            } catch (const std::length_error&) {
            }
            continue;
        }
        if (!*checked) {
            tell(checked->error());
            cannot_check(path, unconvertible_kind, checked->error());
            continue;
        }
        const JobOutcome& job = checked->value();
        if (job.findings.counts.errors + job.findings.counts.warnings > 0) ++needing_look;
        // Each file's report as soon as it is known: a long run shows its progress.
        const std::string report = command.json ? json_line(path, job.findings) + "\n"
                                                : report_text(path, job, command.verbose);
        if (!print(report)) return exit_status::not_checked;
    }
    if (report_failed) return exit_status::not_checked;
    if (command.operands.size() > 1 && !command.json) {
        if (!print("合计: " + integer_text(command.operands.size()) + " 个文件，" +
                   integer_text(needing_look) + " 个需要检查，" + integer_text(failed) +
                   " 个无法检查\n")) {
            return exit_status::not_checked;
        }
    }
    if (failed > 0) return exit_status::not_checked;
    return needing_look > 0 ? exit_status::needs_look : exit_status::done;
}

}  // namespace dravel::tool
