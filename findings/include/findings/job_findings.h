#pragma once

// One job's findings, gathered from the conversion's typed report as it
// arrives: the rules of each panel on its own, then those that need the
// whole job (shared barcodes, requested barcodes without panel, a job that
// converted nothing).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dravel/conversion_report.h"
#include "findings/panel_findings.h"
#include "findings/sontrak_panels.h"

namespace dravel::findings {

struct PanelFindings {
    std::uint64_t number = 0;  // among the selected panels, from 1
    // The panel's own barcode (a panel list's numbercode, a production
    // document's Barcode0), trimmed; empty: it has none. The selection's
    // stand-in key for such a panel never shows.
    std::string barcode;
    std::string name;  // the panel's own name; empty: it has none
    bool skipped = false;
    std::vector<Finding> findings;  // errors, warnings, notes
};

struct JobCounts {
    std::uint64_t panels = 0;  // selected
    std::uint64_t skipped = 0;
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    std::uint64_t notes = 0;
};

struct JobFindings {
    Direction direction = Direction::forward;
    JobFormat format = JobFormat::panel_list;  // the format the job came in
    std::vector<Finding> job;                  // findings of no single panel
    std::vector<PanelFindings> panels;         // every selected panel, in order
    JobCounts counts;
};

// What judging a panel needs of that panel alone: the Sontrak panel the
// machines get and the rules of it on its own.
struct JudgedPanel {
    std::optional<PanelView> sontrak;  // none: a plate that was skipped
    std::string barcode;               // the panel's own, trimmed
    std::vector<Finding> findings;
};

// Gathers the findings event by event; `finish` adds the job's own. Each
// panel is judged as the machines get it: the converted panel of a panel
// list, from the record its text was written from, or a Sontrak document's
// own panel, read from the tree of it that the panel's report lends.
class JobChecker {
public:
    JobChecker();
    JobChecker(JobChecker&&) noexcept;
    JobChecker& operator=(JobChecker&&) noexcept;
    ~JobChecker();

    Result<void> start(const ReportStart& start);
    // The part of judging a panel that needs the panel alone, for a
    // listener's preparation on the converting threads (after `start`);
    // `panel` then only joins it to the job.
    JudgedPanel judge_alone(const PanelReport& report) const;
    // Joins a panel judged alone to the job; gives the Sontrak panel it
    // judged, null when there is none (a plate that was skipped). Valid
    // until the next call.
    const PanelView* panel(const PanelReport& report, JudgedPanel judged);
    // Judges one panel whole, on the calling thread.
    const PanelView* panel(const PanelReport& report);
    JobFindings finish(const ReportEnd& end);

private:
    const char* barcode_attribute() const;

    JudgedPanel judged_;  // the panel judged last
    JobFindings job_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> holders_;  // Barcode0 -> panels
};

JobCounts count_findings(const JobFindings& job);

// The note finding of what the conversion did to a panel's geometry (turned
// over, mirrored), nothing for what needs no mention.
std::optional<Finding> note_finding(const PanelNote& note);

}  // namespace dravel::findings
