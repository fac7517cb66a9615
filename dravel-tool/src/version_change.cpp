/*
 * Loads the earlier version of a job for a comparison and puts the comparison's result on the
 * preview page.
 */
#include "version_change.h"

#include <map>

#include "front_end/output_path.h"
#include "job/job_run.h"

namespace dravel::tool {

std::optional<JobVersion> read_last_version(const std::string& path, std::string& note) {
    // A missing file returns without touching `note`: having no earlier version is not worth a
    // message, unlike the failures below.
    if (!platform::stamp_file(path)) return std::nullopt;
    auto bytes = platform::read_file(path);
    if (!bytes) {
        note = "上一版本无法读取，未比较: " + bytes.error();
        return std::nullopt;
    }
    // Two layers: empty when memory ran out, otherwise a result that may itself hold a conversion
    // error.
    auto version = unless_memory_runs_out([&] { return read_job_version(bytes.value()); });
    if (!version) {
        note = "上一版本内存不足，未比较";
        return std::nullopt;
    }
    if (!*version) {
        note = "上一版本无法转换，未比较: " + conversion_error(version->error());
        return std::nullopt;
    }
    return std::move(*version).value();
}

void mark_changes(view::PreviewJob& page, const JobDiff& diff) {
    // Keyed by the panel's number in the new version, which the cards are looked up by; a change
    // of another kind marks no card.
    std::map<std::uint64_t, view::CardChange> marks;
    for (const PanelChange& change : diff.changes) {
        if (change.kind == ChangeKind::changed)
            marks[change.new_number] = view::CardChange::changed;
        if (change.kind == ChangeKind::added) marks[change.new_number] = view::CardChange::added;
    }
    for (view::PanelCard& card : page.cards) {
        const auto mark = marks.find(card.number);
        if (mark != marks.end()) card.change = mark->second;
    }
    page.change = change_summary(diff);
}

std::string recut_name(const std::string& job_name) {
    return path_with_extension(job_name, native_path_style, "改动.Sontrak.xml");
}

}  // namespace dravel::tool
