// watch: the hot folder. Its state is the folders themselves: a job still in
// DIR is to do, a claimed one waits in 已转换/.处理中/, a finished one has been
// moved to 已转换/原文件/ or 有问题/, so a restart redoes nothing and forgets
// nothing. Memory holds only how long each file has been seen unchanged.
// Each job is one transaction (hot_job.h).
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "commands.h"
#include "front_end/file_trouble.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "hot_job.h"
#include "tool/day_journal.h"
#include "tool/hot_folder_text.h"

namespace dravel::tool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto poll_interval = std::chrono::milliseconds(500);
// How long a complete job may be held open by another program before the
// operator is told.
constexpr auto held_open_notice = std::chrono::seconds(10);
// Windows locks a file in the folder (POSIX the folder itself).
constexpr const char* lock_name = ".dravel-watch.lock";

bool is_job_name(std::string_view name) {
    return name.size() >= 4 && equals_ignoring_ascii_case(name.substr(name.size() - 4), ".xml");
}

// ".{name}.{16 hex digits}.tmp": the temporary file of an output that a
// killed watcher left behind.
bool is_own_temporary(std::string_view name) {
    constexpr std::size_t digits = 16;
    constexpr std::string_view end = ".tmp";
    if (name.size() < 1 + 1 + 1 + digits + end.size() || name.front() != '.' ||
        !name.ends_with(end)) {
        return false;
    }
    const std::string_view number = name.substr(name.size() - end.size() - digits, digits);
    return name[name.size() - end.size() - digits - 1] == '.' &&
           number.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void remove_own_temporaries(const HotFolders& folders) {
    for (const std::string& folder : own_folders(folders)) {
        auto entries = platform::list_folder(folder);
        if (!entries) continue;
        for (const platform::FolderEntry& entry : entries.value()) {
            if (is_own_temporary(entry.name))
                (void)platform::remove_file(path_in_folder(folder, entry.name, native_path_style));
        }
    }
}

std::string now_text() { return clock_text(platform::local_time_now()); }

// How long a file has shown the same size and time, and since when it has
// been complete but held open.
struct Sighting {
    platform::FileStamp stamp;
    Clock::time_point since;
    std::optional<Clock::time_point> held_since;
    bool held_told = false;
};

class Watcher {
public:
    Watcher(const Command& command, HotFolders folders)
        : command_(command),
          folders_(std::move(folders)),
          settle_(std::chrono::milliseconds(command.settle_ms)),
          journal_(folders_.done, date_text(platform::local_time_now())) {}

    // Takes the folder's lock; false, with the line said, when it cannot.
    bool lock() {
        lock_.emplace(platform::FileLock::take(folders_.watched, lock_name));
        switch (lock_->taken()) {
            case platform::FileLock::Taken::yes: return true;
            case platform::FileLock::Taken::held_elsewhere:
                tell("文件夹 " + folders_.watched +
                     " 已有另一个 dravel-tool watch 在监视，本次不启动");
                return false;
            case platform::FileLock::Taken::failed:
                tell(failure_message("无法锁定文件夹", folders_.watched, PathUse::folder,
                                     lock_->error()));
                return false;
        }
        return false;
    }

    void prepare() {
        (void)platform::create_folders(folders_.staging);
        remove_own_temporaries(folders_);
    }

    // Polls until stopped (or, with --once, once what was there is done).
    int run() {
        if (command_.once) return run_once();
        tell(now_text() + " 正在监视 " + folders_.watched + "（按 Ctrl+C 停止）");
        while (!platform::stop_requested()) {
            if (!poll()) return status_failed;
            pause(poll_interval);
        }
        return finish("已停止监视: 转换 ");
    }

private:
    int run_once() {
        do_claimed();
        auto entries = platform::list_folder(folders_.watched);
        if (!entries) {
            tell(failure_message("无法读取文件夹", folders_.watched, PathUse::folder,
                                 entries.error()));
            return status_failed;
        }
        std::map<std::string, platform::FileStamp> first;
        for (const std::string& name : job_names(entries.value())) {
            if (const auto stamp = platform::stamp_file(job_path(name))) first[name] = *stamp;
        }
        if (!first.empty()) pause(settle_);
        std::set<std::string> ready;
        for (const auto& [name, stamp] : first) {
            const auto now = platform::stamp_file(job_path(name));
            if (!now) continue;
            if (*now == stamp && platform::opens_exclusively(job_path(name))) {
                ready.insert(name);
            } else {
                tell(now_text() + " 仍在写入，跳过: " + shown_name(name));
            }
        }
        std::vector<std::string> present;
        present.reserve(first.size());
        for (const auto& [name, stamp] : first) present.push_back(name);
        do_ready(ready, present);
        return finish("完成: 转换 ");
    }

    // One look at the folder; false when the watcher has to end.
    bool poll() {
        auto entries = platform::list_folder(folders_.watched);
        if (!entries) {
            // A share that reconnects or a folder emptied by hand: said once, then waited for.
            if (!vanished_) {
                tell(now_text() + " " +
                     failure_message("无法读取文件夹", folders_.watched, PathUse::folder,
                                     entries.error()) +
                     "；继续等待它恢复");
                vanished_ = true;
            }
            seen_.clear();
            return true;
        }
        if (vanished_) {
            vanished_ = false;
            tell(now_text() + " 文件夹 " + folders_.watched + " 已恢复，继续监视");
            // The lock went with the folder; another watcher may have come since.
            if (!lock()) return false;
            prepare();
        }
        do_claimed();
        const Clock::time_point now = Clock::now();
        std::map<std::string, Sighting> still;
        std::set<std::string> ready;
        const std::vector<std::string> names = job_names(entries.value());
        for (const std::string& name : names) {
            const auto stamp = platform::stamp_file(job_path(name));
            if (!stamp) continue;
            const auto earlier = seen_.find(name);
            if (earlier == seen_.end() || !(earlier->second.stamp == *stamp)) {
                still.emplace(name, Sighting{*stamp, now, std::nullopt, false});
                continue;
            }
            Sighting sighting = earlier->second;
            if (now - sighting.since < settle_) {
                still.emplace(name, sighting);
                continue;
            }
            // A copy or a save still under way keeps the file open on Windows.
            if (!platform::opens_exclusively(job_path(name))) {
                note_held(name, sighting, now);
                still.emplace(name, sighting);
                continue;
            }
            ready.insert(name);
            still.emplace(name, sighting);
        }
        seen_ = std::move(still);
        do_ready(ready, names);
        return true;
    }

    // Said once when a complete job stays held open for a while; the day
    // page lists it as waiting.
    void note_held(const std::string& name, Sighting& sighting, Clock::time_point now) {
        if (!sighting.held_since) sighting.held_since = now;
        if (sighting.held_told || now - *sighting.held_since < held_open_notice) return;
        sighting.held_told = true;
        const platform::LocalTime time = platform::local_time_now();
        tell(clock_text(time) + " " + shown_name(name) + ": 正被其他程序使用，关闭后再转换");
        DayJob waiting;
        waiting.time = clock_text(time);
        waiting.name = name;
        waiting.reason = "正被其他程序使用，关闭后再转换";
        (void)journal_.set_waiting(date_text(time), std::move(waiting));
    }

    // The ready jobs, those whose results would share a name with another
    // job's only together with all of them.
    void do_ready(const std::set<std::string>& ready, const std::vector<std::string>& present) {
        std::map<std::string, std::vector<std::string>> by_key;
        for (const std::string& name : present) by_key[result_key(name)].push_back(name);
        for (const std::string& name : ready) {
            if (platform::stop_requested()) return;
            const std::vector<std::string>& group = by_key[result_key(name)];
            if (group.size() == 1) {
                if (claim(name)) do_job(name);
                continue;
            }
            // The first of a group takes the whole group, once every one is complete.
            if (name != group.front()) continue;
            bool all_ready = true;
            for (const std::string& member : group) all_ready = all_ready && ready.contains(member);
            if (!all_ready) continue;
            for (const std::string& member : group) {
                if (!claim(member)) continue;
                std::vector<std::string> others;
                for (const std::string& other : group) {
                    if (other != member) others.push_back(other);
                }
                report(set_aside_clash(folders_, member, others, platform::local_time_now()));
            }
        }
    }

    // Jobs claimed but not finished: by a watcher that was killed, or given
    // back while a newer file took their name.
    void do_claimed() {
        auto entries = platform::list_folder(folders_.staging);
        if (!entries) return;
        std::map<std::string, platform::FileStamp> still_stuck;
        for (const platform::FolderEntry& entry : entries.value()) {
            if (!entry.is_regular_file || is_own_temporary(entry.name)) continue;
            const auto stamp = platform::stamp_file(
                path_in_folder(folders_.staging, entry.name, native_path_style));
            if (!stamp) continue;
            // One that could not be moved out is not converted again until it changes.
            if (const auto stuck = stuck_.find(entry.name);
                stuck != stuck_.end() && stuck->second == *stamp) {
                still_stuck.insert(*stuck);
                continue;
            }
            do_job(entry.name);
            if (const auto left = platform::stamp_file(
                    path_in_folder(folders_.staging, entry.name, native_path_style))) {
                still_stuck[entry.name] = *left;
            }
        }
        stuck_ = std::move(still_stuck);
    }

    bool claim(const std::string& name) {
        seen_.erase(name);
        auto claimed = claim_job(folders_, name);
        if (claimed) return true;
        // A file that another program holds so that it cannot be renamed is
        // waited for as one not complete yet (Windows); any other failure
        // (a read-only disk, a full one) is a problem, told once while the
        // job stays as it is.
        if (platform::inspect_path(job_path(name)).held_against_replacing) return false;
        const auto stamp = platform::stamp_file(job_path(name));
        if (!stamp) return false;
        if (const auto told = unclaimable_.find(name);
            told != unclaimable_.end() && told->second == *stamp) {
            return false;
        }
        unclaimable_[name] = *stamp;
        tell(now_text() + " " + shown_name(name) + ": 有问题，留在原处: " + claimed.error());
        ++problems_;
        return false;
    }

    void do_job(const std::string& name) {
        report(run_hot_job(folders_, name, platform::local_time_now()));
    }

    void report(const HotJobEnd& end) {
        tell(end.line);
        switch (end.outcome) {
            case HotOutcome::converted:
            case HotOutcome::needs_look: ++converted_; break;
            case HotOutcome::problem: ++problems_; break;
            case HotOutcome::given_back: return;
        }
        if (!end.day.name.empty()) {
            if (auto written = journal_.add(date_text(platform::local_time_now()), end.day);
                !written && !journal_told_) {
                tell("当天页面未写入: " + written.error());
                journal_told_ = true;
            }
        }
    }

    int finish(const std::string& opening) {
        tell(now_text() + " " + opening + integer_text(converted_) + " 个，有问题 " +
             integer_text(problems_) + " 个");
        return problems_ == 0 ? status_ok : status_failed;
    }

    std::vector<std::string> job_names(const std::vector<platform::FolderEntry>& entries) {
        std::vector<std::string> names;
        for (const platform::FolderEntry& entry : entries) {
            if (entry.is_directory || !is_job_name(entry.name)) continue;
            // A link would be moved as a link, which may then point nowhere:
            // refused, said once while it stays.
            if (platform::is_symbolic_link(job_path(entry.name))) {
                if (links_told_.insert(entry.name).second) {
                    tell(now_text() + " " + shown_name(entry.name) +
                         ": 是符号链接，不转换；请把文件本身放进文件夹");
                }
                continue;
            }
            if (entry.is_regular_file) names.push_back(entry.name);
        }
        return names;
    }

    std::string job_path(const std::string& name) const {
        return path_in_folder(folders_.watched, name, native_path_style);
    }

    void pause(Clock::duration length) const {
        const Clock::time_point until = Clock::now() + length;
        while (Clock::now() < until && !platform::stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    const Command& command_;
    HotFolders folders_;
    Clock::duration settle_;
    DayJournal journal_;
    std::optional<platform::FileLock> lock_;
    std::map<std::string, Sighting> seen_;
    std::map<std::string, platform::FileStamp> stuck_;
    std::map<std::string, platform::FileStamp> unclaimable_;
    std::set<std::string> links_told_;
    std::size_t converted_ = 0;
    std::size_t problems_ = 0;
    bool vanished_ = false;
    bool journal_told_ = false;
};

}  // namespace

int run_watch(const Command& command) {
    const std::string& watched = command.operands.front();
    // The folder must exist: a mistyped name is told, not made.
    if (auto listed = platform::list_folder(watched); !listed) {
        tell(failure_message("无法读取文件夹", watched, PathUse::folder, listed.error()));
        return status_failed;
    }
    Watcher watcher(command, hot_folders(watched));
    if (!watcher.lock()) return status_failed;
    watcher.prepare();
    platform::stop_on_interruption();
    return watcher.run();
}

}  // namespace dravel::tool
