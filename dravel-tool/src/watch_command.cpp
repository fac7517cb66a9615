// watch: the hot folder. Its state is the folders themselves: a job still in
// DIR is to do, a finished one has been moved to 已转换/原文件/ or 有问题/, so
// a restart redoes nothing and forgets nothing. Memory holds only how long
// each file has been seen unchanged.
#include <chrono>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "commands.h"
#include "front_end/document_writer.h"
#include "front_end/file_trouble.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "job_lines.h"
#include "job_run.h"
#include "preview_page.h"

namespace dravel::tool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* done_folder_name = "已转换";
constexpr const char* originals_folder_name = "原文件";
constexpr const char* problem_folder_name = "有问题";
constexpr auto poll_interval = std::chrono::milliseconds(500);

bool is_job_name(std::string_view name) {
    return name.size() >= 4 && equals_ignoring_ascii_case(name.substr(name.size() - 4), ".xml");
}

struct Folders {
    std::string watched;
    std::string done;
    std::string originals;
    std::string problems;
};

// What became of one job: the console's line, and whether it went to 有问题.
struct JobEnd {
    std::string line;
    bool problem = false;
};

class HotFolder {
public:
    explicit HotFolder(Folders folders) : folders_(std::move(folders)) {}

    JobEnd process(const std::string& name) {
        try {
            return convert(name);
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
        return set_aside(name, "内存不足: " + name);
    }

private:
    std::string in(const std::string& folder, std::string_view name) const {
        return path_in_folder(folder, name, native_path_style);
    }

    JobEnd convert(const std::string& name) {
        const std::string input_path = in(folders_.watched, name);
        auto bytes = read_input(input_path);
        if (!bytes) return set_aside(name, bytes.error());

        std::optional<DocumentWriter> writer;
        std::string output_name;
        JobRequest request;
        request.on_start = [&](const ReportStart& start) -> Result<void> {
            output_name = start.direction == Direction::forward
                              ? default_output_path(name, native_path_style)
                              : reverse_output_path(name, native_path_style);
            const std::string output_path = in(folders_.done, output_name);
            if (auto refused = refuse_input_as_output(output_path, {input_path}); !refused)
                return refused;
            writer.emplace(DocumentWriter::to_file(output_path, FailureWording::explained));
            return success();
        };
        request.sink = [&](std::string_view piece) { return writer->write(piece); };
        request.preview_source_name = name;
        auto ran = run_job(bytes.value(), request);
        if (!ran) return set_aside(name, conversion_failure(name, ran.error()));
        const JobOutcome& job = ran.value();
        const std::vector<std::string> findings = finding_lines(job.findings, false);
        if (job.findings.counts.errors > 0) {
            std::string reason =
                "有 " + integer_text(job.findings.counts.errors) + " 项错误，未转换";
            for (const std::string& line : findings) reason += "\n" + line;
            return set_aside(name, reason);
        }
        if (auto written = writer->finish(); !written) return set_aside(name, written.error());

        const std::string summary = "已写入 " + output_name + ": " + panel_counts(job.end);
        const std::string warnings = warning_summary(job.findings);
        std::string log = name + "\n" + summary + "\n";
        for (const std::string& line : findings) log += line + "\n";
        if (!warnings.empty()) log += warnings + "\n";
        std::string line = name + ": " + summary;
        if (!warnings.empty()) line += "；" + warnings;
        // The document is in place; a preview or a log that cannot be
        // written is told, and the job still counts as converted.
        const std::string page_name = path_with_extension(name, native_path_style, "html");
        auto page_written =
            write_output_file(in(folders_.done, page_name), view::preview_page(*job.preview),
                              FailureWording::explained);
        if (!page_written) line += "；预览页面未写入: " + page_written.error();
        const std::string log_name = path_with_extension(name, native_path_style, "log.txt");
        if (auto log_written =
                write_output_file(in(folders_.done, log_name), log, FailureWording::explained);
            !log_written) {
            line += "；日志未写入: " + log_written.error();
        }
        if (auto moved = move_to(folders_.originals, name); !moved) {
            line += "；原文件未移走: " + moved.error();
        }
        return {std::move(line), false};
    }

    // The job goes to 有问题/ with a text of the same name saying why.
    JobEnd set_aside(const std::string& name, const std::string& reason) {
        std::string line = name + ": 有问题，已移到 " + std::string(problem_folder_name) + ": ";
        line += reason.substr(0, reason.find('\n'));
        const std::string reason_name = path_with_extension(name, native_path_style, "txt");
        if (auto written = write_output_file(in(folders_.problems, reason_name), reason + "\n",
                                             FailureWording::explained);
            !written) {
            line += "；原因未写入: " + written.error();
        }
        if (auto moved = move_to(folders_.problems, name); !moved)
            line += "；原文件未移走: " + moved.error();
        return {std::move(line), true};
    }

    Result<void> move_to(const std::string& folder, const std::string& name) {
        if (auto made = platform::create_folders(folder); !made)
            return fail(failure_message("无法创建目录", folder, PathUse::folder, made.error()));
        const std::string target = in(folder, name);
        if (auto moved = platform::move_file(in(folders_.watched, name), target); !moved)
            return fail(failure_message("无法移动到", target, PathUse::replace, moved.error()));
        return success();
    }

    Folders folders_;
};

// How long a file has shown the same size and time.
struct Sighting {
    platform::FileStamp stamp;
    Clock::time_point since;
};

}  // namespace

int run_watch(const Command& command) {
    const std::string& watched = command.operands.front();
    Folders folders{watched, path_in_folder(watched, done_folder_name, native_path_style), {}, {}};
    folders.originals = path_in_folder(folders.done, originals_folder_name, native_path_style);
    folders.problems = path_in_folder(watched, problem_folder_name, native_path_style);
    if (auto listed = platform::list_folder(watched); !listed) {
        tell(failure_message("无法读取文件夹", watched, PathUse::folder, listed.error()));
        return status_failed;
    }
    platform::stop_on_interruption();
    if (!command.once) tell("正在监视 " + watched + "（按 Ctrl+C 停止）");

    HotFolder hot_folder(folders);
    const auto settle = std::chrono::milliseconds(command.settle_ms);
    std::map<std::string, Sighting> seen;
    // A job that could not be moved away stays; it is not done again until
    // it changes. One that was moved away and comes back is a new job.
    std::map<std::string, platform::FileStamp> handled;
    std::size_t converted = 0;
    std::size_t problems = 0;
    bool first_pass = true;
    while (!platform::stop_requested()) {
        auto entries = platform::list_folder(watched);
        if (!entries) {
            tell(failure_message("无法读取文件夹", watched, PathUse::folder, entries.error()));
            return status_failed;
        }
        const Clock::time_point now = Clock::now();
        std::map<std::string, Sighting> still;
        std::map<std::string, platform::FileStamp> still_handled;
        for (const platform::FolderEntry& entry : entries.value()) {
            if (!entry.is_regular_file || !is_job_name(entry.name)) continue;
            const auto stamp =
                platform::stamp_file(path_in_folder(watched, entry.name, native_path_style));
            if (!stamp) continue;
            if (const auto done = handled.find(entry.name);
                done != handled.end() && done->second == *stamp) {
                still_handled.insert(*done);
                continue;
            }
            const auto earlier = seen.find(entry.name);
            if (earlier == seen.end() || !(earlier->second.stamp == *stamp)) {
                still.emplace(entry.name, Sighting{*stamp, now});
                continue;
            }
            // A copy or a save still under way either changes the file or,
            // on Windows, keeps it open.
            if (now - earlier->second.since < settle ||
                !platform::opens_exclusively(
                    path_in_folder(watched, entry.name, native_path_style))) {
                still.emplace(entry.name, earlier->second);
                continue;
            }
            still_handled[entry.name] = *stamp;
            const JobEnd end = hot_folder.process(entry.name);
            tell(end.line);
            ++(end.problem ? problems : converted);
            if (platform::stop_requested()) break;
        }
        seen = std::move(still);
        handled = std::move(still_handled);
        if (command.once && seen.empty() && !first_pass) break;
        first_pass = false;
        for (auto waited = std::chrono::milliseconds(0);
             waited < poll_interval && !platform::stop_requested();
             waited += std::chrono::milliseconds(50)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    tell((command.once ? "完成: 转换 " : "已停止监视: 转换 ") + integer_text(converted) +
         " 个，有问题 " + integer_text(problems) + " 个");
    return problems == 0 ? status_ok : status_failed;
}

}  // namespace dravel::tool
