// diff: which panels a new version of a job adds, removes or changes, and
// the document of those to cut again.
#include <new>
#include <optional>
#include <stdexcept>

#include "base/output_text.h"
#include "commands.h"
#include "front_end/output_file.h"
#include "front_end/platform.h"
#include "job/job_run.h"
#include "progress_line.h"
#include "tool/job_diff.h"
#include "tool/job_lines.h"

namespace dravel::tool {
namespace {

// Panels without barcode are named up to this many per version.
constexpr std::size_t mentions_shown = 10;

// Names a file kind by the direction it converts in, for the message that refuses two different
// kinds. Anything but forward is named as the production file.
std::string kind_name(Direction direction) {
    return direction == Direction::forward ? "Mirelda 板件清单" : "Sontrak 生产文件";
}

// The count is of the whole list even when the names are cut short: 12 panels give "12 块", ten
// names and "等". An empty list is just "0 块" without brackets, so the sentence in report_text
// still reads whole.
std::string mentions_text(const std::vector<PanelMention>& panels) {
    std::string text = integer_text(panels.size()) + " 块";
    if (panels.empty()) return text;
    text += "（";
    for (std::size_t i = 0; i < panels.size() && i < mentions_shown; ++i) {
        if (i > 0) text += "、";
        text += '#';
        text += integer_text(panels[i].number);
        text += " " + panels[i].name;
    }
    // Compared with the list's size, not with where the loop stopped: exactly 10 panels are all
    // named and get no "等".
    if (panels.size() > mentions_shown) text += " 等";
    return text + "）";
}

// One line per change, then the note, then the totals. The totals are added even when nothing
// changed, so an unchanged job still gets an answer. The note appears as soon as one version has
// panels without barcode and then speaks of both, so one side may read "0 块".
std::string report_text(const JobDiff& diff) {
    std::string text;
    for (const PanelChange& change : diff.changes) text += change_line(change) + "\n";
    if (!diff.old_without_barcode.empty() || !diff.new_without_barcode.empty()) {
        text += "说明: 没有条码的板件无法对应，未作比较: 旧版 " +
                mentions_text(diff.old_without_barcode) + "，新版 " +
                mentions_text(diff.new_without_barcode) + "\n";
    }
    return text + change_totals(diff) + "\n";
}

// These words are values in the JSON that scripts compare with, so they stay apart from the
// Chinese wording of the text report. With no default in the switch, a compiler that checks enum
// switches can point out a new kind that has no word yet.
const char* change_kind_name(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::changed: return "changed";
        case ChangeKind::added: return "added";
        case ChangeKind::removed: return "removed";
    }
    return "";
}

// 0 stands for no number in that version. It becomes null, so that a script does not look for a
// panel 0.
std::string number_json(std::uint64_t number) {
    return number == 0 ? std::string("null") : integer_text(number);
}

// The keys between "kind" and "text" depend on the kind. Each case stops right after its last
// value, without a comma, because the return adds the comma, the readable text and the closing
// brace for all of them.
std::string difference_json(const Difference& difference) {
    std::string text = "{\"kind\": ";
    switch (difference.kind) {
        case Difference::Kind::value:
            // A side without a value is written as null, which a script can tell from an empty
            // string. The brackets are needed: + binds tighter than ?:, so without them the joined
            // text would become part of the condition.
            text += "\"value\", \"what\": " + json_string(difference.what) + ", \"before\": " +
                    (difference.before ? json_string(*difference.before) : "null") +
                    ", \"after\": " + (difference.after ? json_string(*difference.after) : "null");
            break;
        case Difference::Kind::parts:
            text += "\"parts\", \"what\": " + json_string(difference.what) +
                    ", \"changed\": " + integer_text(difference.changed) +
                    ", \"added\": " + integer_text(difference.added) +
                    ", \"removed\": " + integer_text(difference.removed);
            break;
        case Difference::Kind::outline:
            text += "\"outline\", \"what\": " + json_string(difference.what) +
                    ", \"vertices_before\": " + integer_text(difference.vertices_before) +
                    ", \"vertices_after\": " + integer_text(difference.vertices_after);
            break;
        case Difference::Kind::other: text += "\"other\""; break;
    }
    return text + ", \"text\": " + json_string(difference_text(difference)) + "}";
}

// Lists every panel, unlike mentions_text, which stops at mentions_shown: a script gets the whole
// list.
std::string mentions_json(const std::vector<PanelMention>& panels) {
    std::string text = "[";
    for (const PanelMention& panel : panels) {
        // Longer than the opening bracket means that a panel is already there, so the first one
        // gets no comma.
        if (text.size() > 1) text += ", ";
        text += "{\"panel\": " + integer_text(panel.number) +
                ", \"name\": " + json_string(panel.name) + "}";
    }
    return text + "]";
}

// Builds a single object ended by a line feed. It needs both operands and repeats them as they
// were given. One direction is enough for "kind", because run_diff has already refused versions of
// different kinds.
std::string report_json(const Command& command, Direction direction, const JobDiff& diff) {
    std::string text = "{\"old\": " + json_string(command.operands[0]) +
                       ", \"new\": " + json_string(command.operands[1]) + ", \"kind\": " +
                       (direction == Direction::forward ? "\"panel_list\"" : "\"sontrak\"") +
                       ", \"changed\": " + integer_text(diff.changed) +
                       ", \"added\": " + integer_text(diff.added) +
                       ", \"removed\": " + integer_text(diff.removed) +
                       ", \"unchanged\": " + integer_text(diff.unchanged) + ", \"panels\": [";
    bool first = true;
    for (const PanelChange& change : diff.changes) {
        if (!first) text += ", ";
        first = false;
        // "panel" is the number in the new version and "old_panel" the one in the old, so a panel
        // whose position moved shows two different numbers. The change word goes in without
        // json_string because it comes from change_kind_name's fixed words.
        text += "{\"change\": \"" + std::string(change_kind_name(change.kind)) +
                "\", \"panel\": " + number_json(change.new_number) +
                ", \"old_panel\": " + number_json(change.old_number) +
                ", \"barcode\": " + json_string(change.barcode) +
                ", \"name\": " + json_string(change.name) + ", \"differences\": [";
        for (std::size_t i = 0; i < change.differences.size(); ++i) {
            if (i > 0) text += ", ";
            text += difference_json(change.differences[i]);
        }
        text += "]}";
    }
    text += "], \"without_barcode\": {\"old\": " + mentions_json(diff.old_without_barcode) +
            ", \"new\": " + mentions_json(diff.new_without_barcode) + "}}\n";
    return text;
}

// One version read and converted; on failure its line has been told.
std::optional<JobVersion> version_of(const std::string& path, std::string_view bytes,
                                     ProgressLine& progress) {
    // Two layers keep two failures apart: an empty optional means that memory ran out before there
    // was a result, a Result without a value means that the document could not be converted. Both
    // handlers are empty because leaving the optional unset is the whole signal.
    std::optional<Result<JobVersion>> read;
    try {
        read.emplace(read_job_version(
            bytes, [&](std::uint64_t number, std::uint64_t total, std::string_view name) {
                progress.show(number, total, name);
            }));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Done on every path, before a failure is told, so that the message does not land on the
    // progress line.
    progress.clear();
    if (!read) {
        platform::report_out_of_memory(path);
        return std::nullopt;
    }
    if (!*read) {
        tell(conversion_failure(path, read->failure()));
        return std::nullopt;
    }
    return std::move(*read).value();
}

// The added and changed panels of the new version, through convert's own
// selection, findings rule and writing; gives its status.
int write_recut(const Command& command, Direction direction, std::string_view new_bytes,
                const JobDiff& diff) {
    // The core writes a Sontrak document only from a panel list.
    if (direction != Direction::forward) {
        // The report is already printed by now. The failed status makes run_diff answer
        // not_checked in place of "changed".
        tell("未写入 " + *command.recut +
             ": 重新切割的文件只能从 Mirelda 板件清单转换，两个版本是 Sontrak 生产文件");
        return status_failed;
    }
    const std::vector<std::string> barcodes = recut_barcodes(diff);
    // Having nothing to cut again is a success, for example when panels were only removed. No
    // conversion starts, so a file already at the output path stays as it is.
    if (barcodes.empty()) {
        tell("没有新增或修改的板件，未写入 " + *command.recut);
        return status_ok;
    }
    // Put together as if the operator had typed a convert of the new version with one -b per
    // barcode. Selection goes by barcode, not by panel number, so panels that share a listed
    // barcode come along. Only force is taken over from the diff's switches.
    Command recut;
    recut.subcommand = Subcommand::convert;
    recut.operands = {command.operands[1]};
    recut.output = command.recut;
    recut.barcodes = barcodes;
    recut.force = command.force;
    recut.quiet = true;
    ConvertHow how;
    how.direction = direction;
    // The new version is the input itself; the old one has to be named here to be protected from
    // the output as well.
    how.protected_inputs = {command.operands[0]};
    // Hands over the bytes that were compared. They are only a view, so the buffer that run_diff
    // holds must outlive this call.
    how.input_bytes = new_bytes;
    return convert_file(recut, command.operands[1], how);
}

}  // namespace

// Refusals come first, then reading, converting, comparing, the report and last the re-cut. Each
// failure on the way gives not_checked, so that 1 keeps meaning "changed". With one changed panel
// the status is 1 if the re-cut was written or not asked for, and 2 if it was asked for and
// failed.
int run_diff(const Command& command) {
    const std::string& old_path = command.operands[0];
    const std::string& new_path = command.operands[1];
    // Neither the report nor the re-cut may land in a version.
    if (auto refused = refuse_input_as_output({}, command.operands); !refused) {
        tell(refused.error());
        return exit_status::not_checked;
    }
    if (command.recut) {
        if (auto refused = refuse_input_as_output(*command.recut, command.operands); !refused) {
            tell(refused.error());
            return exit_status::not_checked;
        }
    }
    // Both files are read before either is converted, so an unreadable new version is told without
    // first waiting for the old one's conversion.
    auto old_bytes = read_input(old_path);
    if (!old_bytes) {
        tell(old_bytes.error());
        return exit_status::not_checked;
    }
    auto new_bytes = read_input(new_path);
    if (!new_bytes) {
        tell(new_bytes.error());
        return exit_status::not_checked;
    }
    ProgressLine progress(!command.json);
    const std::optional<JobVersion> before = version_of(old_path, old_bytes.value(), progress);
    if (!before) return exit_status::not_checked;
    const std::optional<JobVersion> after = version_of(new_path, new_bytes.value(), progress);
    if (!after) return exit_status::not_checked;
    // Can only be asked after converting, since the direction comes with the JobVersion. From here
    // on after->direction speaks for both versions.
    if (before->direction != after->direction) {
        tell("无法比较: " + old_path + " 是 " + kind_name(before->direction) + "，" + new_path +
             " 是 " + kind_name(after->direction) + "；两个版本须是同一种文件");
        return exit_status::not_checked;
    }

    const JobDiff diff = compare_jobs(*before, *after);
    const std::string report =
        command.json ? report_json(command, after->direction, diff) : report_text(diff);
    // Without a readable report the command stops here and writes no re-cut either.
    if (!print(report)) return exit_status::not_checked;
    const int status = has_changes(diff) ? exit_status::changed : exit_status::done;
    if (!command.recut) return status;
    const int written = write_recut(command, after->direction, new_bytes.value().view(), diff);
    // A written re-cut does not turn "changed" into done: the status still answers the comparison.
    return written == status_ok ? status : exit_status::not_checked;
}

}  // namespace dravel::tool
