/*
 * Finds what differs between two versions of a job and words it for the log and the console.
 * read_job_version converts a file to collect its panels, and compare_jobs pairs them by barcode.
 * The machine text decides whether a pair changed; compare_panels then explains a changed pair
 * from its attributes and part lists, largest difference first. change_line and change_summary
 * turn the result into text, and recut_barcodes lists what has to be cut again.
 */
#include "tool/job_diff.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "base/output_text.h"
#include "base/text_rules.h"
#include "dravel/convert_document.h"

namespace dravel::tool {
namespace {

// Infinite and NaN values are refused along with texts that are no number. The distance computed
// in rank_of() is thus never NaN, which would break the ordering that the sort needs.
std::optional<double> size_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::optional<double> value = parse_number(*text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Where a difference stands among a panel's: a size first, since a panel of
// another size is cut anew; then the machining, by how many parts differ;
// then texts such as names and remarks.
struct Rank {
    // A lower group comes first, and within a group the greater amount. compare_panels() sorts by
    // this.
    int group = 0;
    double amount = 0;
};

Rank rank_of(const Difference& difference) {
    switch (difference.kind) {
        case Difference::Kind::value: {
            const auto before = size_of(difference.before);
            const auto after = size_of(difference.after);
            // A width going from 600 to 620 ranks {0, 20}, ahead of a thickness going from 18 to
            // 19 with {0, 1}. A value that is missing or no number on either side falls to group
            // 2.
            if (before && after) return {0, std::fabs(*after - *before)};
            return {2, 0};
        }
        case Difference::Kind::parts:
            // Two parts added and one changed give {1, 3}.
            return {
                1, static_cast<double>(difference.added + difference.removed + difference.changed)};
        case Difference::Kind::outline: {
            const auto before = static_cast<double>(difference.vertices_before);
            const auto after = static_cast<double>(difference.vertices_after);
            // The 1 counts the change itself, so an outline that moved without gaining a vertex
            // still ranks as one difference. From 4 to 6 vertices gives 1 + 2 = 3.
            return {1, 1 + std::fabs(after - before)};
        }
        case Difference::Kind::other: return {3, 0};
    }
    return {3, 0};
}

void compare_attributes(const std::vector<findings::AttributeText>& before,
                        const std::vector<findings::AttributeText>& after,
                        std::vector<Difference>& found) {
    // Both sorted by name: one walk side by side.
    std::size_t i = 0;
    // With A=1, B=2 before and B=3, C=4 after, the walk reports A with no new value, then B as 2
    // and 3, then C with no old value. Unsorted input would make it miss pairs.
    std::size_t j = 0;
    while (i < before.size() || j < after.size()) {
        Difference difference;
        // The end of the other list is tested first, so neither index is read past its end. The
        // names are compared while both lists still have entries.
        if (j == after.size() || (i < before.size() && before[i].name < after[j].name)) {
            difference.what = before[i].name;
            difference.before = before[i++].value;
        } else if (i == before.size() || after[j].name < before[i].name) {
            difference.what = after[j].name;
            difference.after = after[j++].value;
        } else {
            if (before[i].value == after[j].value) {
                ++i;
                ++j;
                continue;
            }
            difference.what = before[i].name;
            difference.before = before[i++].value;
            difference.after = after[j++].value;
        }
        found.push_back(std::move(difference));
    }
}

// Parts of one kind as a collection: how many only one version has. A part
// moved is one changed rather than one removed and one added.
std::optional<Difference> compare_parts(const findings::PartList* before,
                                        const findings::PartList* after) {
    static const std::vector<std::string> none;
    const std::vector<std::string>& old_parts = before ? before->entries : none;
    const std::vector<std::string>& new_parts = after ? after->entries : none;
    // A missing kind counts as an empty one, so a list without entries on one side and no list on
    // the other are equal. Past this line at least one pointer is set, which the next lines rely
    // on.
    if (old_parts == new_parts) return std::nullopt;
    Difference difference;
    difference.what = before ? before->name : after->name;
    // Vertices are counted and not matched one by one, so the collection arithmetic below does not
    // apply to an outline.
    if ((before && before->outline) || (after && after->outline)) {
        difference.kind = Difference::Kind::outline;
        difference.vertices_before = old_parts.size();
        difference.vertices_after = new_parts.size();
        return difference;
    }
    difference.kind = Difference::Kind::parts;
    // std::set_difference needs sorted ranges, and the copies leave the lists in their own order.
    // Repeated entries count singly: a, a, b against a, b, c leaves one a on the old side and one
    // c on the new.
    std::vector<std::string> old_sorted = old_parts;
    std::vector<std::string> new_sorted = new_parts;
    std::sort(old_sorted.begin(), old_sorted.end());
    std::sort(new_sorted.begin(), new_sorted.end());
    std::vector<std::string> only_old;
    std::vector<std::string> only_new;
    std::set_difference(old_sorted.begin(), old_sorted.end(), new_sorted.begin(), new_sorted.end(),
                        std::back_inserter(only_old));
    std::set_difference(new_sorted.begin(), new_sorted.end(), old_sorted.begin(), old_sorted.end(),
                        std::back_inserter(only_new));
    // Five entries only in the old version and three only in the new give 3 changed, 2 removed and
    // 0 added. A mere change of order gives three zeros, which difference_text() words as such.
    difference.changed = std::min(only_old.size(), only_new.size());
    difference.removed = only_old.size() - difference.changed;
    difference.added = only_new.size() - difference.changed;
    return difference;
}

void compare_lists(const std::vector<findings::PartList>& before,
                   const std::vector<findings::PartList>& after, std::vector<Difference>& found) {
    // The same walk as in compare_attributes(), so both lists must be sorted by name. A kind found
    // on one side is compared with a null pointer, which compare_parts() reads as empty.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() || j < after.size()) {
        std::optional<Difference> difference;
        if (j == after.size() || (i < before.size() && before[i].name < after[j].name)) {
            difference = compare_parts(&before[i++], nullptr);
        } else if (i == before.size() || after[j].name < before[i].name) {
            difference = compare_parts(nullptr, &after[j++]);
        } else {
            difference = compare_parts(&before[i++], &after[j++]);
        }
        if (difference) found.push_back(std::move(*difference));
    }
}

std::string value_text(const std::optional<std::string>& value) {
    // A missing value and an empty one are told apart, since going from one to the other is a
    // difference too.
    if (!value) return "（无）";
    if (value->empty()) return "（空）";
    return *value;
}

// A line names the few largest differences; the rest are counted.
constexpr std::size_t differences_shown = 3;
// A summary names the barcodes of so many panels of a kind.
constexpr std::size_t barcodes_shown = 10;

std::string panel_text(std::uint64_t number, const std::string& barcode, const std::string& name) {
    // Piece by piece: GCC 12 reports a false -Wrestrict for "literal + temporary".
    std::string text = "#";
    text += integer_text(number);
    text += " [" + barcode + "] " + name;
    return text;
}

// "修改 3 块（A0017、A0018、A0022）", nothing when there are none of the kind.
std::string kind_summary(const JobDiff& diff, ChangeKind kind, const char* verb,
                         std::uint64_t count) {
    if (count == 0) return {};
    std::string text = verb;
    text += ' ';
    text += integer_text(count);
    text += " 块（";
    std::size_t named = 0;
    for (const PanelChange& change : diff.changes) {
        if (change.kind != kind) continue;
        // Tested when a further panel of the kind turns up: ten panels are named without 等, while
        // the eleventh adds it and ends the loop. The count in front is still the full one.
        if (named == barcodes_shown) {
            text += " 等";
            break;
        }
        if (named++ > 0) text += "、";
        text += change.barcode;
    }
    return text + "）";
}

}  // namespace

bool has_own_barcode(const PanelReport& report) {
    // A panel with element_index 4 and the key "idx-4" counts as one without a barcode.
    return report.key != "idx-" + integer_text(report.element_index);
}

PanelVersion panel_version(const PanelReport& report, Direction direction) {
    PanelVersion version;
    // Numbers start at 1, which leaves 0 free to mean "not in this version" in a PanelChange.
    version.number = report.element_index + 1;
    version.key = report.key;
    // A key that a real barcode would hardly be: the core's stand-in for a
    // panel without one.
    version.has_barcode = has_own_barcode(report);
    version.name = report.name;
    if (direction == Direction::forward) {
        // A panel that was not converted keeps the default machine text; its words are still
        // recorded below.
        if (report.outcome == PanelOutcome::converted) version.machine_text = report.text;
    } else {
        version.machine_text = findings::panel_own_text(report);
    }
    version.words = findings::panel_words(report);
    return version;
}

namespace {

// Makes each panel's version on the thread that converted it; the start,
// which says the direction, reaches the sink before any of them.
class VersionReader final : public PanelListener<PanelVersion> {
public:
    VersionReader(JobVersion& job, const VersionProgress& progress)
        : job_(job), progress_(progress) {}

    Result<void> start(const ReportStart& start) {
        job_.direction = start.direction;
        selected_ = start.selected;
        job_.panels.reserve(selected_);
        return success();
    }

    // Reads job_.direction, which start() has set, and changes nothing. The shared panel list is
    // written in hear().
    PanelVersion prepare(const PanelReport& report) const override {
        return panel_version(report, job_.direction);
    }

    Result<void> hear(const PanelReport& report, PanelVersion version) override {
        job_.panels.push_back(std::move(version));
        // The progress callback may be empty and is then skipped. It is held by reference, so it
        // must outlive the reader.
        if (progress_) progress_(report.number, selected_, report.name);
        return success();
    }

private:
    JobVersion& job_;
    const VersionProgress& progress_;
    std::uint64_t selected_ = 0;
};

}  // namespace

Result<JobVersion> read_job_version(std::string_view bytes, const VersionProgress& progress) {
    JobVersion job;
    VersionReader reader(job, progress);
    // The reader is reached on two ways: the start event comes through this sink, the panels come
    // to it as a listener. Other events are passed over.
    const ReportSink report = [&reader](const ReportEvent& event) -> Result<void> {
        if (const auto* start = std::get_if<ReportStart>(&event)) return reader.start(*start);
        return success();
    };
    // A sink that keeps nothing: without one a panel list's panels would
    // not be written, and their text is what the machine gets.
    const DocumentSink discard = [](std::string_view) { return success(); };
    auto ended = convert_with_report(
        bytes, {.direction = Direction::by_content, .listeners = {&reader}}, discard, report);
    // A failed conversion returns its error and drops the panels gathered so far, so a caller does
    // not get half a version.
    if (!ended) return std::move(ended).take_error();
    return job;
}

std::vector<Difference> compare_panels(const findings::PanelWords& before,
                                       const findings::PanelWords& after) {
    std::vector<Difference> found;
    compare_attributes(before.attributes, after.attributes, found);
    compare_lists(before.lists, after.lists, found);
    std::stable_sort(found.begin(), found.end(), [](const Difference& a, const Difference& b) {
        const Rank first = rank_of(a);
        const Rank second = rank_of(b);
        // The amounts are swapped between the sides, which sorts groups upwards and amounts
        // downwards. For {0, 20} and {0, 1} it compares (0, 1) with (0, 20), so the 20 comes
        // first. The stable sort keeps attributes before lists where ranks are equal.
        return std::tie(first.group, second.amount) < std::tie(second.group, first.amount);
    });
    return found;
}

std::string difference_text(const Difference& difference) {
    switch (difference.kind) {
        case Difference::Kind::value:
            return difference.what + " " + value_text(difference.before) + " → " +
                   value_text(difference.after);
        case Difference::Kind::parts: {
            std::string counts;
            // Leaves out counts of zero and puts the separator before later ones: 2 changed and 1
            // added read "改动 2 个、新增 1 个".
            const auto add = [&counts](const char* how, std::uint64_t count) {
                if (count == 0) return;
                if (!counts.empty()) counts += "、";
                counts += how;
                counts += ' ';
                counts += integer_text(count);
                counts += " 个";
            };
            add("改动", difference.changed);
            add("新增", difference.added);
            add("删除", difference.removed);
            return difference.what + ": " + (counts.empty() ? std::string("顺序改动") : counts);
        }
        case Difference::Kind::outline: {
            std::string text = difference.what + ": 改动";
            if (difference.vertices_before != difference.vertices_after) {
                text += "（" + integer_text(difference.vertices_before) + " → " +
                        integer_text(difference.vertices_after) + " 个顶点）";
            }
            return text;
        }
        case Difference::Kind::other: return "转换结果不同";
    }
    return {};
}

JobDiff compare_jobs(const JobVersion& before, const JobVersion& after) {
    JobDiff diff;
    // The views point into the panels of `before`, and those in `seen` into `after`; both outlive
    // the maps.
    std::map<std::string_view, std::vector<std::size_t>> old_by_key;
    for (std::size_t i = 0; i < before.panels.size(); ++i) {
        const PanelVersion& panel = before.panels[i];
        if (panel.has_barcode) {
            old_by_key[panel.key].push_back(i);
        } else {
            diff.old_without_barcode.push_back({panel.number, panel.name});
        }
    }
    // Marks the old panels that found a partner. Those with a barcode that stay unmarked are
    // reported as removed at the end.
    std::vector<bool> matched(before.panels.size(), false);
    std::map<std::string_view, std::size_t> seen;
    std::vector<PanelChange> added;
    for (const PanelVersion& panel : after.panels) {
        if (!panel.has_barcode) {
            diff.new_without_barcode.push_back({panel.number, panel.name});
            continue;
        }
        // Panels sharing a barcode are paired by order, first with first and second with second.
        // Two old and three new ones make the third new one added; three old and two new ones
        // leave the third old one removed.
        const std::size_t occurrence = seen[panel.key]++;
        const auto holders = old_by_key.find(panel.key);
        if (holders == old_by_key.end() || occurrence >= holders->second.size()) {
            added.push_back({ChangeKind::added, 0, panel.number, panel.key, panel.name, {}});
            continue;
        }
        const std::size_t old_index = holders->second[occurrence];
        matched[old_index] = true;
        const PanelVersion& old = before.panels[old_index];
        // The machine text decides: where it is equal, the panel counts as unchanged even if its
        // words differ.
        if (old.machine_text == panel.machine_text) {
            ++diff.unchanged;
            continue;
        }
        PanelChange change{ChangeKind::changed, old.number, panel.number,
                           panel.key,           panel.name, {}};
        change.differences = compare_panels(old.words, panel.words);
        if (change.differences.empty()) {
            change.differences.emplace_back().kind = Difference::Kind::other;
        }
        diff.changes.push_back(std::move(change));
    }
    // Must be counted before the added panels join the same list. They were held apart so that the
    // list runs changed, added, removed.
    diff.changed = diff.changes.size();
    diff.added = added.size();
    std::move(added.begin(), added.end(), std::back_inserter(diff.changes));
    for (std::size_t i = 0; i < before.panels.size(); ++i) {
        const PanelVersion& panel = before.panels[i];
        if (!panel.has_barcode || matched[i]) continue;
        diff.changes.push_back({ChangeKind::removed, panel.number, 0, panel.key, panel.name, {}});
        ++diff.removed;
    }
    return diff;
}

bool has_changes(const JobDiff& diff) { return !diff.changes.empty(); }

std::string change_totals(const JobDiff& diff) {
    return "新增 " + integer_text(diff.added) + " 块，修改 " + integer_text(diff.changed) +
           " 块，删除 " + integer_text(diff.removed) + " 块，未变 " + integer_text(diff.unchanged) +
           " 块";
}

std::string change_line(const PanelChange& change) {
    switch (change.kind) {
        case ChangeKind::added:
            return "新增 " + panel_text(change.new_number, change.barcode, change.name);
        case ChangeKind::removed:
            return "删除 " + panel_text(change.old_number, change.barcode, change.name);
        case ChangeKind::changed: break;
    }
    std::string line = "修改 " + panel_text(change.new_number, change.barcode, change.name);
    // Shown when panels before this one came or went, so that it can still be found in the old
    // list.
    if (change.old_number != change.new_number)
        line += "（旧版 #" + integer_text(change.old_number) + "）";
    line += ": ";
    const std::size_t count = change.differences.size();
    // The list is sorted by rank, so the first three are the largest. With five differences, three
    // are written out and the line ends in "另有 2 处不同".
    for (std::size_t i = 0; i < count && i < differences_shown; ++i) {
        if (i > 0) line += "；";
        line += difference_text(change.differences[i]);
    }
    if (count > differences_shown)
        line += "；另有 " + integer_text(count - differences_shown) + " 处不同";
    return line;
}

std::string change_summary(const JobDiff& diff) {
    std::string text;
    for (const std::string& part :
         {kind_summary(diff, ChangeKind::changed, "修改", diff.changed),
          kind_summary(diff, ChangeKind::added, "新增", diff.added),
          kind_summary(diff, ChangeKind::removed, "删除", diff.removed)}) {
        if (part.empty()) continue;
        if (!text.empty()) text += "，";
        text += part;
    }
    // Also the text when the panels that could not be compared are the only ones; the note after
    // it then says how many there are.
    if (text.empty()) text = "没有改动";
    if (!diff.new_without_barcode.empty()) {
        text += "；没有条码的板件未作比较 ";
        text += integer_text(diff.new_without_barcode.size());
        text += " 块";
    }
    return "与上一版本相比: " + text;
}

std::vector<std::string> recut_barcodes(const JobDiff& diff) {
    std::vector<std::pair<std::uint64_t, std::string>> wanted;
    for (const PanelChange& change : diff.changes) {
        if (change.kind != ChangeKind::removed)
            wanted.emplace_back(change.new_number, change.barcode);
    }
    // The changes list changed panels before added ones; sorting by number brings back the order
    // of the new version. Changed 5 C, added 2 A and added 7 C become 2 A, 5 C, 7 C.
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::string> barcodes;
    std::set<std::string_view> given;
    for (const auto& [number, barcode] : wanted) {
        // A barcode shared by several panels is given once, at its first place: the example above
        // gives A, C. The views in `given` point into `wanted`, which must not change during the
        // loop.
        if (given.insert(barcode).second) barcodes.push_back(barcode);
    }
    return barcodes;
}

}  // namespace dravel::tool
