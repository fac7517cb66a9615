#pragma once

// What changed between two versions of a job: panels matched by barcode key
// (the k-th panel of a key in the old version with the k-th in the new),
// each added, removed, changed or unchanged by what goes to the machine,
// and a changed panel's differences in the job's own words.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dravel/conversion_report.h"
#include "findings/panel_words.h"

namespace dravel::tool {

struct PanelVersion {
    std::uint64_t number = 0;  // among the document's panels, from 1
    std::string key;           // the barcode key the selection compares
    bool has_barcode = true;   // false: the key is the stand-in "idx-N"
    std::string name;          // as the conversion names the panel
    // What the machine gets: the converted panel of a panel list (empty when
    // the plate was skipped), a Sontrak panel's own text.
    std::string machine_text;
    findings::PanelWords words;
};

struct JobVersion {
    Direction direction = Direction::forward;  // forward: a panel list
    std::vector<PanelVersion> panels;
};

using VersionProgress =
    std::function<void(std::uint64_t number, std::uint64_t total, std::string_view name)>;

// Converts a job's bytes in memory, in the direction its content says, and
// keeps every panel; fails with the core's text.
Result<JobVersion> read_job_version(std::string_view bytes, const VersionProgress& progress = {});

// The version of a panel as one report tells it.
PanelVersion panel_version(const PanelReport& report, Direction direction);

// Whether the panel's key is its own barcode rather than the stand-in the
// core gives a panel without one ("idx-N").
bool has_own_barcode(const PanelReport& report);

struct Difference {
    enum class Kind {
        value,    // an attribute: `before` and `after` as written, none when absent
        parts,    // parts of a kind added, removed or changed (paired)
        outline,  // an outline's vertices, whose order is its shape
        other,    // what the machine gets differs, though no word of the panel does
    };
    Kind kind = Kind::value;
    std::string what;  // the attribute or kind of part in the job's words
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::uint64_t added = 0;  // parts
    std::uint64_t removed = 0;
    std::uint64_t changed = 0;
    std::uint64_t vertices_before = 0;  // outline
    std::uint64_t vertices_after = 0;
};

// The differences of two versions of a panel, largest first: sizes by how
// much they moved, then parts by how many differ, then texts.
std::vector<Difference> compare_panels(const findings::PanelWords& before,
                                       const findings::PanelWords& after);

// "height 18 → 25", "holes: 新增 2 个", "points: 改动（4 → 6 个顶点）".
std::string difference_text(const Difference& difference);

enum class ChangeKind { changed, added, removed };

struct PanelChange {
    ChangeKind kind = ChangeKind::changed;
    std::uint64_t old_number = 0;  // 0 for an added panel
    std::uint64_t new_number = 0;  // 0 for a removed panel
    std::string barcode;
    std::string name;                     // the new version's, the old one's for a removed panel
    std::vector<Difference> differences;  // changed panels only
};

struct PanelMention {
    std::uint64_t number = 0;
    std::string name;
};

struct JobDiff {
    std::vector<PanelChange> changes;  // changed, added, removed; each in panel order
    std::uint64_t changed = 0;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t unchanged = 0;
    // Panels without barcode, never matched: they are only mentioned.
    std::vector<PanelMention> old_without_barcode;
    std::vector<PanelMention> new_without_barcode;
};

JobDiff compare_jobs(const JobVersion& before, const JobVersion& after);

bool has_changes(const JobDiff& diff);

// "修改 #12 [A0017] 左侧板: height 18 → 25；holes: 新增 2 个", the few
// largest differences named and the rest counted; "新增 #301 [A0301] 抽屉底板";
// a removed panel by its old number.
std::string change_line(const PanelChange& change);

// "与上一版本相比: 修改 3 块（A0017、A0018、A0022），新增 2 块（A0301、A0302）",
// or "与上一版本相比: 没有改动"; panels without barcode, which are never
// compared, are counted after.
std::string change_summary(const JobDiff& diff);

// "新增 2 块，修改 3 块，删除 1 块，未变 294 块"
std::string change_totals(const JobDiff& diff);

// The barcodes that select the added and changed panels of the new version
// (as `convert -b` does), each once, in panel order.
std::vector<std::string> recut_barcodes(const JobDiff& diff);

}  // namespace dravel::tool
