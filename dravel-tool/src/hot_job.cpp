/*
 * Converts one claimed job and files it and its results into the hot folder's subfolders.
 * claim_job moves the job into staging, and run_hot_job takes it from there through HotJob, which
 * reads it, converts it, compares it with the last version and prepares temporary files that
 * commit() puts in place. A job that cannot be converted or written ends in set_aside(), and one
 * that changed underneath ends in give_back(). The stages hand their state on in HotJob's members,
 * so their order in run() matters.
 */
#include "hot_job.h"

#include <optional>
#include <utility>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "front_end/file_trouble.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "job/job_run.h"
#include "tool/hot_folder_text.h"
#include "tool/job_lines.h"
#include "version_change.h"
#include "viewer/preview_page.h"

namespace dravel::tool {
namespace {

constexpr const char* older_note = "上一版本的结果已移到 已转换/旧版/";
// Pieces of the document are gathered into writes of about this size.
constexpr std::size_t write_size = std::size_t{1} << 20;

std::string in(const std::string& folder, std::string_view name) {
    return path_in_folder(folder, name, native_path_style);
}

// What was read: the file, its size and its time. A file that is not the
// same by all three was changed or replaced.
struct Snapshot {
    std::string identity;
    platform::FileStamp stamp;
    bool operator==(const Snapshot&) const = default;
};

// Empty when the file cannot be stamped. A file gone at a later look therefore differs from the
// filled value taken first, and run() gives the job back.
std::optional<Snapshot> snapshot_of(const std::string& path) {
    const auto stamp = platform::stamp_file(path);
    if (!stamp) return std::nullopt;
    return Snapshot{platform::identify_file(path).file, *stamp};
}

// The names of a job's results in 已转换/.
std::vector<std::string> result_names(const std::string& name) {
    // Documents of both directions are listed, because the previous version may have been
    // converted the other way. retire_previous() looks which of the names exist.
    return {default_output_path(name, native_path_style),
            reverse_output_path(name, native_path_style),
            path_with_extension(name, native_path_style, "html"),
            path_with_extension(name, native_path_style, "log.txt"), recut_name(name)};
}

// `name` is the name at the target, which lets retire_previous() put a time before it. The folder
// is created on demand; if that fails, the move is not tried.
Result<void> move_into(const std::string& from, const std::string& folder,
                       const std::string& name) {
    if (auto made = platform::create_folders(folder); !made)
        return file_failure("无法创建目录", folder, PathUse::folder, made.error());
    const std::string target = in(folder, name);
    if (auto moved = platform::move_file(from, target); !moved)
        return file_failure("无法移动到", target, PathUse::replace, moved.error());
    return success();
}

// The previous version's results (and its job) leave 已转换/ for 旧版/, the
// time in their names; true when there were any.
bool retire_previous(const HotFolders& folders, const std::string& name,
                     const platform::LocalTime& now, std::string& trouble) {
    const std::string stamp = name_time_text(now) + " ";
    bool moved_any = false;
    std::vector<std::pair<std::string, std::string>> previous;
    for (const std::string& result : result_names(name))
        previous.emplace_back(in(folders.done, result), result);
    // The original leaves together with its results. The next version of the job then finds no
    // file at this path to be compared with.
    previous.emplace_back(in(folders.originals, name), name);
    for (const auto& [path, result] : previous) {
        if (!platform::stamp_file(path)) continue;
        // A file that will not move is reported and left, and the others still go. The message
        // brings its own leading separator, so callers append the text to their line as it is.
        if (auto moved = move_into(path, folders.older, stamp + result); !moved) {
            trouble += "；" + moved.error();
            continue;
        }
        moved_any = true;
    }
    return moved_any;
}

// A document on its way into 已转换/: gathered into large writes, kept as a
// temporary file until committed.
class PreparedDocument {
public:
    // Must succeed before flush() or file() is used, since both dereference file_.
    Result<void> open(const std::string& path) {
        auto opened = OutputFile::open(path, FailureWording::explained);
        if (!opened) return std::move(opened).take_error();
        file_.emplace(std::move(opened).value());
        return success();
    }
    Result<void> write(std::string_view piece) {
        pending_ += piece;
        // Two pieces of 600,000 bytes: the first stays in memory, the second brings the total to
        // 1,200,000, above 1,048,576, and both go out in one append.
        return pending_.size() >= write_size ? flush() : success();
    }
    Result<void> flush() {
        auto written = file_->append(pending_);
        // The pieces are dropped even when the append failed, so a caller has to treat the
        // returned error as the end of this document.
        pending_.clear();
        return written;
    }
    OutputFile& file() { return *file_; }

private:
    std::optional<OutputFile> file_;
    std::string pending_;
};

// Streams the page into a temporary file and hands it back uncommitted. The caller puts it in
// place: commit() for a converted job, set_aside() for a problem.
Result<OutputFile> prepared_page(const std::string& path, const view::PreviewJob& job) {
    auto page = OutputFile::open(path, FailureWording::explained);
    if (!page) return page;
    auto written = view::write_preview_page(
        job, [&page](std::string_view piece) { return page.value().append(piece); });
    if (!written) return std::move(written).take_error();
    return page;
}

Result<OutputFile> prepared_text(const std::string& path, std::string_view text) {
    auto file = OutputFile::open(path, FailureWording::explained);
    if (!file) return file;
    if (auto written = file.value().append(text_file_bytes(text, windows_text_files)); !written)
        return std::move(written).take_error();
    return file;
}

class HotJob {
public:
    // Members are initialised in the order of their declaration, and `name` has been moved from by
    // the time shown_ and claimed_ are built, so both read name_. folders_ is a reference: the
    // caller's folders must outlive this object.
    HotJob(const HotFolders& folders, std::string name, const platform::LocalTime& now)
        : folders_(folders),
          name_(std::move(name)),
          shown_(shown_name(name_)),
          now_(now),
          claimed_(in(folders_.staging, name_)) {}

    HotJobEnd run() {
        // Taken before the read, so that a save during the read shows as a difference in the
        // second look. A first look after the read could not tell.
        before_ = snapshot_of(claimed_);
        auto bytes = platform::read_file(claimed_);
        if (!bytes) {
            return set_aside(failure_message("无法读取", shown_, PathUse::read, bytes.error()),
                             nullptr);
        }
        if (snapshot_of(claimed_) != before_) return give_back();

        // The version this one replaces, to tell what changed; its panels
        // are kept as this conversion hands over this version's.
        last_ = read_last_version(in(folders_.originals, name_), change_note_);
        JobRequest request;
        // The document's name depends on the direction, which is known once the conversion starts,
        // so the temporary file is opened here and not before run_job. on_panel below relies on
        // the direction stored here.
        request.on_start = [&](const ReportStart& start) -> Result<void> {
            current_.direction = start.direction;
            document_name_ = start.direction == Direction::forward
                                 ? default_output_path(name_, native_path_style)
                                 : reverse_output_path(name_, native_path_style);
            return document_.open(in(folders_.done, document_name_));
        };
        request.sink = [&](std::string_view piece) { return document_.write(piece); };
        request.preview_source_name = name_;
        if (last_) {
            request.on_panel = [this](const PanelReport& panel) {
                current_.panels.push_back(panel_version(panel, current_.direction));
            };
        }
        auto ran = run_job(bytes.value(), request);
        if (!ran) return set_aside(conversion_failure(shown_, ran.failure()), nullptr);
        JobOutcome& job = ran.value();
        // Runs ahead of prepare(), because it marks the changes on the preview and fills the notes
        // that prepare() writes to the page and the log.
        compare_with_last(job, bytes.value());
        // A value here is a finished end: prepare() has already set the job aside.
        if (auto failed = prepare(job)) return std::move(*failed);
        // A writer that kept the job open across the claim may have changed it since.
        if (snapshot_of(claimed_) != before_) return give_back();
        return commit(job);
    }

    // Goes to 有问题/ with a text saying why, and its page when there is one.
    HotJobEnd set_aside(const std::string& reason, const view::PreviewJob* page) {
        // Needs just the names, the time and the claimed file, so it can be called before any
        // conversion. Trouble with retiring, creating the folder, writing the reason or moving the
        // job is added to the line and does not stop the steps after it.
        std::string trouble;
        const bool retired = retire_previous(folders_, name_, now_, trouble);
        std::string text =
            shown_ + " " + date_text(now_) + " " + clock_text(now_) + "\n" + reason + "\n";
        if (retired) text += std::string(older_note) + "\n";
        // The console gets the first line of the reason, the text file the whole. For "有 2
        // 项错误，未转换" followed by findings, the cut falls at the first line break; a reason without a
        // break gives npos, and substr then takes all of it.
        std::string line = clock_text(now_) + " " + shown_ +
                           ": 有问题，已移到 有问题: " + reason.substr(0, reason.find('\n'));
        if (retired) line += "；" + std::string(older_note);
        line += trouble;
        if (auto made = platform::create_folders(folders_.problems); !made) {
            line += "；" + failure_message("无法创建目录", folders_.problems, PathUse::folder,
                                           made.error());
        }
        const std::string reason_name = path_with_extension(name_, native_path_style, "txt");
        if (auto written = write_output_file(in(folders_.problems, reason_name),
                                             text_file_bytes(text, windows_text_files),
                                             FailureWording::explained);
            !written) {
            line += "；原因未写入: " + written.error();
        }
        const std::string page_name = path_with_extension(name_, native_path_style, "html");
        bool page_written = false;
        if (page) {
            auto page_file = prepared_page(in(folders_.problems, page_name), *page);
            page_written = page_file && page_file.value().commit();
        }
        // A page left here by an earlier problem would describe another version beside the new
        // reason, so it goes when this run wrote none.
        if (!page_written) (void)platform::remove_file(in(folders_.problems, page_name));
        if (auto moved = move_into(claimed_, folders_.problems, name_); !moved)
            line += "；原文件未移走: " + moved.error();

        HotJobEnd end;
        end.outcome = HotOutcome::problem;
        end.line = std::move(line);
        end.day = day_job(DayOutcome::problem);
        end.day.reason = reason.substr(0, reason.find('\n'));
        // Page links are relative to 已转换/: commit() gives a bare file name, while this one steps
        // up to the sibling folder.
        if (page_written) end.day.page_link = "../有问题/" + page_name;
        return end;
    }

private:
    // Every output as a temporary file in 已转换/; the end of the job when one
    // cannot be written or the findings refuse the document.
    std::optional<HotJobEnd> prepare(const JobOutcome& job) {
        const view::PreviewJob* page = job.preview ? &*job.preview : nullptr;
        const std::vector<std::string> findings = finding_lines(job.findings, false);
        // A refused document ends here, before its page or log is prepared. The error count stands
        // on the first line of the reason, so that it is what set_aside() shows on the console.
        if (write_refusal(job, false)) {
            std::string reason =
                "有 " + integer_text(job.findings.counts.errors) + " 项错误，未转换";
            for (const std::string& line : findings) reason += "\n" + line;
            return set_aside(reason, page);
        }
        // The last pieces, below write_size, are still in memory; without this the committed
        // document would lack its end.
        if (auto flushed = document_.flush(); !flushed) return set_aside(flushed.error(), page);

        summary_ = "已写入 " + shown_name(document_name_) + ": " + panel_counts(job.end);
        const std::string warnings = warning_summary(job.findings);
        std::string log = (needs_look(job) ? "需检查 " : "") + shown_ + " " + date_text(now_) +
                          " " + clock_text(now_) + "\n" + summary_ + "\n";
        for (const std::string& line : findings) log += line + "\n";
        if (!warnings.empty()) log += warnings + "\n";
        if (!change_note_.empty()) log += change_note_ + "\n";
        if (diff_) {
            for (const PanelChange& change : diff_->changes) log += change_line(change) + "\n";
        }
        if (!recut_note_.empty()) log += recut_note_ + "\n";

        auto page_file = prepared_page(in(folders_.done, page_name()), *page);
        if (!page_file) return set_aside("预览页面未写入: " + page_file.error(), page);
        // The page and the log wait in members for commit(). If the log fails, the previous
        // version's files have not been replaced yet and set_aside() can still retire them.
        page_file_.emplace(std::move(page_file).value());
        auto log_file = prepared_text(
            in(folders_.done, path_with_extension(name_, native_path_style, "log.txt")), log);
        if (!log_file) return set_aside("日志未写入: " + log_file.error(), page);
        log_file_.emplace(std::move(log_file).value());
        // Empty means that nothing ended the job and commit() may follow.
        return std::nullopt;
    }

    // The outputs in place together, the job to 原文件/, its old problem entry done with.
    HotJobEnd commit(const JobOutcome& job) {
        std::vector<std::string> committed;
        // The dereferences need what prepare() filled, so this must run after a prepare() that
        // returned empty. The re-cut joins when compare_with_last() kept one.
        std::vector<OutputFile*> outputs = {&document_.file(), &*page_file_, &*log_file_};
        if (recut_) outputs.push_back(&recut_->file());
        for (OutputFile* output : outputs) {
            if (auto done = output->commit(); !done) {
                // Nothing of a version that could not be written whole stays.
                for (const std::string& path : committed) (void)platform::remove_file(path);
                // Comes after the removal: retire_previous() goes by name and would otherwise move
                // the new files to 旧版/ as results of the previous version.
                return set_aside(done.error(), job.preview ? &*job.preview : nullptr);
            }
            committed.push_back(output->path());
        }
        const bool look = needs_look(job);
        std::string line =
            (look ? "需检查 " : "") + clock_text(now_) + " " + shown_ + ": " + summary_;
        if (const std::string warnings = warning_summary(job.findings); !warnings.empty())
            line += "；" + warnings;
        if (!change_note_.empty()) line += "；" + change_note_;
        // The other direction's document of an earlier version would look
        // current, and so would the re-cut of an earlier version's changes.
        for (const std::string& other :
             {default_output_path(name_, native_path_style),
              reverse_output_path(name_, native_path_style), recut_name(name_)}) {
            // Skips the document just written, a re-cut written by this run, and names that do not
            // exist. Without recut_, an existing re-cut moves away even when this version changed
            // nothing.
            if (other == document_name_ || (other == recut_name(name_) && recut_) ||
                !platform::stamp_file(in(folders_.done, other)))
                continue;
            if (auto moved = move_into(in(folders_.done, other), folders_.older,
                                       name_time_text(now_) + " " + other);
                !moved) {
                line += "；" + moved.error();
            }
        }
        // From here on this file is what the next version is compared with, so it moves after the
        // outputs are in place. A failure is added to the line and the outcome stands.
        if (auto moved = move_into(claimed_, folders_.originals, name_); !moved)
            line += "；原文件未移走: " + moved.error();
        resolve_problem_entry();

        HotJobEnd end;
        end.outcome = look ? HotOutcome::needs_look : HotOutcome::converted;
        end.line = std::move(line);
        end.day = day_job(look ? DayOutcome::needs_look : DayOutcome::converted);
        end.day.panels = job.end.converted;
        end.day.warnings = job.findings.counts.warnings;
        end.day.page_link = page_name();
        end.day.change = change_note_;
        return end;
    }

    // What changed since the last version, on the page and in the notes, and
    // the re-cut of the added and changed panels prepared beside the document.
    void compare_with_last(JobOutcome& job, std::string_view bytes) {
        if (!last_) return;
        if (last_->direction != current_.direction) {
            change_note_ = "上一版本是另一种文件，未比较";
            return;
        }
        diff_ = compare_jobs(*last_, current_);
        change_note_ = change_summary(*diff_);
        if (job.preview) mark_changes(*job.preview, *diff_);
        // Only a panel list becomes a Sontrak document.
        if (current_.direction != Direction::forward) return;
        std::vector<std::string> barcodes = recut_barcodes(*diff_);
        // Empty when nothing changed or panels were just removed: nothing has to be cut again.
        if (barcodes.empty()) return;
        JobRequest request;
        // The same bytes are converted a second time, limited to these barcodes, into a temporary
        // file of their own.
        request.barcodes = std::move(barcodes);
        PreparedDocument& recut = recut_.emplace();
        request.on_start = [&](const ReportStart&) {
            return recut.open(in(folders_.done, recut_name(name_)));
        };
        request.sink = [&](std::string_view piece) { return recut.write(piece); };
        auto ran = run_job(bytes, request);
        // A failed conversion, a refusal and a failed write end in one text. It becomes a note in
        // the log; the job itself goes on.
        std::optional<std::string> trouble;
        if (!ran) {
            trouble = conversion_error(ran.failure());
        } else if (auto refused = write_refusal(ran.value(), false)) {
            trouble = *refused;
        } else if (auto flushed = recut.flush(); !flushed) {
            trouble = flushed.error();
        }
        if (trouble) {
            // The empty recut_ tells commit() that there is no re-cut to put in place and that an
            // older one has to leave.
            recut_.reset();
            recut_note_ = "改动的板件未写入 " + shown_name(recut_name(name_)) + ": " + *trouble;
            return;
        }
        recut_note_ = "改动的板件已写入 " + shown_name(recut_name(name_)) + ": " +
                      panel_counts(ran.value().end);
    }

    static bool needs_look(const JobOutcome& job) { return job.findings.counts.warnings > 0; }
    std::string page_name() const { return path_with_extension(name_, native_path_style, "html"); }

    // The job changed after it was claimed: its temporaries are gone with
    // them, and it goes back to be converted once it is complete.
    HotJobEnd give_back() {
        // Both calls come before commit(), so the previous results in 已转换/ stay as they are. The
        // day entry keeps its empty name and is left off the day page.
        HotJobEnd end;
        end.outcome = HotOutcome::given_back;
        end.line = clock_text(now_) + " " + shown_ + ": 转换期间文件又有改动，稍后重新转换";
        const std::string back = in(folders_.watched, name_);
        // A newer file of the name is already there: this one waits its turn in staging.
        if (!platform::stamp_file(back) && !platform::is_symbolic_link(back)) {
            if (auto moved = platform::move_file(claimed_, back); !moved)
                end.line += "；" + moved.error();
        }
        return end;
    }

    // The job had gone to 有问题/ before; now that it converted, that entry is done.
    void resolve_problem_entry() {
        for (const std::string& entry :
             {name_, path_with_extension(name_, native_path_style, "txt"),
              path_with_extension(name_, native_path_style, "html")}) {
            const std::string path = in(folders_.problems, entry);
            // A failed move is ignored, since the conversion has already succeeded; the entry then
            // stays in 有问题/.
            if (platform::stamp_file(path)) (void)move_into(path, folders_.solved, entry);
        }
    }

    DayJob day_job(DayOutcome outcome) const {
        DayJob day;
        day.time = clock_text(now_);
        day.name = name_;
        day.outcome = outcome;
        return day;
    }

    const HotFolders& folders_;
    std::string name_;
    std::string shown_;
    platform::LocalTime now_;
    std::string claimed_;
    std::optional<Snapshot> before_;
    PreparedDocument document_;
    std::string document_name_;
    std::string summary_;
    std::optional<OutputFile> page_file_;
    std::optional<OutputFile> log_file_;
    std::optional<JobVersion> last_;
    // Filled by the callbacks while run_job works, so it is complete only after that returns.
    JobVersion current_;
    std::optional<JobDiff> diff_;
    std::string change_note_;  // what changed since the last version, or why it is not known
    std::optional<PreparedDocument> recut_;
    std::string recut_note_;
};

}  // namespace

HotFolders hot_folders(const std::string& watched) {
    // The order matters: originals, older and staging are built from done, and solved from
    // problems.
    HotFolders folders;
    folders.watched = watched;
    folders.done = in(watched, "已转换");
    folders.originals = in(folders.done, "原文件");
    folders.older = in(folders.done, "旧版");
    folders.staging = in(folders.done, ".处理中");
    folders.problems = in(watched, "有问题");
    folders.solved = in(folders.problems, "已解决");
    return folders;
}

std::vector<std::string> own_folders(const HotFolders& folders) {
    // The watched folder itself is not listed: jobs are put there from outside.
    return {folders.done,    folders.originals, folders.older,
            folders.staging, folders.problems,  folders.solved};
}

Result<void> claim_job(const HotFolders& folders, const std::string& name) {
    return move_into(in(folders.watched, name), folders.staging, name);
}

HotJobEnd run_hot_job(const HotFolders& folders, const std::string& name,
                      const platform::LocalTime& now) {
    // Built outside the guarded call, so that its names and paths are still there for set_aside()
    // when run() ends for lack of memory.
    HotJob job(folders, name, now);
    if (auto ended = unless_memory_runs_out([&] { return job.run(); })) return std::move(*ended);
    return job.set_aside("内存不足: " + shown_name(name), nullptr);
}

HotJobEnd set_aside_clash(const HotFolders& folders, const std::string& name,
                          const std::vector<std::string>& clashing,
                          const platform::LocalTime& now) {
    std::string others;
    for (const std::string& other : clashing) {
        if (!others.empty()) others += "、";
        others += shown_name(other);
    }
    // run() is not called, so nothing is read or converted; the object serves just to file the job
    // with its reason.
    return HotJob(folders, name, now)
        .set_aside("与 " + others + " 的结果同名（" +
                       shown_name(default_output_path(name, native_path_style)) +
                       "），都不转换；请改名后重新放入",
                   nullptr);
}

std::string result_key(const std::string& name) {
    std::string key = path_with_extension(name, native_path_style, "");
    // Windows finds "A.html" under "a.html".
    if (native_path_style == PathStyle::windows) {
        for (char& c : key) {
            // 'B' becomes 66 - 65 + 97 = 98, which is 'b'. Bytes outside A to Z stay as they are,
            // so names that differ in the case of other letters keep different keys.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

}  // namespace dravel::tool
