/*
 * Keeps the list of one day's jobs in a folder as two files: a tab-separated journal, read back
 * when a DayJournal is constructed, and an HTML page for people. Each change first passes through
 * begin_day, then alters the lists in memory, and write() replaces both files whole. Waiting jobs
 * are held apart from the finished ones and appear only on the page, so a restart forgets them.
 * journal_text and read_journal must agree on field order and escaping.
 */
#include "tool/day_journal.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/output_text.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"

namespace dravel::tool {
namespace {

constexpr const char* journal_name = ".index.jobs";
constexpr const char* page_name = "index.html";

// Leaves no raw tab or line break in a field, so read_journal can split first and unescape
// afterwards. The backslash is doubled so that a name holding a backslash followed by "t" does not
// come back as a tab.
void append_field(std::string& out, std::string_view field) {
    for (const char c : field) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
}

std::string field_text(std::string_view escaped) {
    std::string text;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\' || i + 1 == escaped.size()) {
            text += escaped[i];
            continue;
        }
        const char next = escaped[++i];
        // Any other escaped character stands for itself, which is how a doubled backslash becomes
        // one again.
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

// Gives one part more than there are separators, empty ones included, so even an empty text yields
// one part. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

// Lenient: text without leading digits, or a number too large, gives 0, and "12x" gives 12.
std::uint64_t number_in(std::string_view text) {
    std::uint64_t value = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Must match the number of fields journal_text writes, or read_journal would skip every line.
constexpr std::size_t job_fields = 8;

}  // namespace

std::string journal_text(const std::string& date, const std::vector<DayJob>& jobs) {
    std::string text = date + "\n";
    for (const DayJob& job : jobs) {
        append_field(text, job.time);
        text += '\t';
        append_field(text, job.name);
        text += '\t';
        text += integer_text(job.panels);
        text += '\t';
        // Stored as a number, so reordering the DayOutcome values would change the meaning of
        // journals already on disk.
        text += integer_text(static_cast<int>(job.outcome));
        text += '\t';
        text += integer_text(job.warnings);
        text += '\t';
        append_field(text, job.reason);
        text += '\t';
        append_field(text, job.page_link);
        text += '\t';
        append_field(text, job.change);
        text += '\n';
    }
    return text;
}

std::vector<DayJob> read_journal(std::string_view text, const std::string& date) {
    std::vector<DayJob> jobs;
    const std::vector<std::string_view> lines = split(text, '\n');
    // A journal of another day counts as empty.
    if (lines.empty() || lines.front() != date) return jobs;
    // The final line break leaves one empty line at the end, which the field count drops.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        // A line cut short by a lost write is left out rather than misread.
        if (fields.size() != job_fields) continue;
        DayJob job;
        job.time = field_text(fields[0]);
        job.name = field_text(fields[1]);
        job.panels = number_in(fields[2]);
        const std::uint64_t outcome = number_in(fields[3]);
        // Guards the cast below; waiting serves as the highest value accepted.
        if (outcome > static_cast<std::uint64_t>(DayOutcome::waiting)) continue;
        job.outcome = static_cast<DayOutcome>(outcome);
        job.warnings = number_in(fields[4]);
        job.reason = field_text(fields[5]);
        job.page_link = field_text(fields[6]);
        job.change = field_text(fields[7]);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

DayJournal::DayJournal(std::string done_folder, std::string today)
    : done_folder_(std::move(done_folder)), date_(std::move(today)) {
    // A journal that cannot be read simply starts an empty day.
    if (auto bytes =
            platform::read_file(path_in_folder(done_folder_, journal_name, native_path_style))) {
        jobs_ = read_journal(bytes.value().view(), date_);
    }
}

void DayJournal::begin_day(const std::string& today) {
    if (today == date_) return;
    date_ = today;
    // waiting_ is kept, since a file can still be waiting past midnight.
    jobs_.clear();
}

Result<void> DayJournal::add(const std::string& today, DayJob job) {
    begin_day(today);
    // Must run before the move below, which may empty job.name. Earlier finished jobs of the same
    // name stay listed.
    std::erase_if(waiting_, [&](const DayJob& waiting) { return waiting.name == job.name; });
    jobs_.push_back(std::move(job));
    return write();
}

Result<void> DayJournal::set_waiting(const std::string& today, DayJob job) {
    begin_day(today);
    // Replaces an entry of the same name, so a file waits at most once.
    std::erase_if(waiting_, [&](const DayJob& waiting) { return waiting.name == job.name; });
    job.outcome = DayOutcome::waiting;
    waiting_.push_back(std::move(job));
    return write();
}

Result<void> DayJournal::stop_waiting(const std::string& today, const std::string& name) {
    begin_day(today);
    const auto erased =
        std::erase_if(waiting_, [&](const DayJob& waiting) { return waiting.name == name; });
    // With nothing removed, neither file is rewritten.
    return erased > 0 ? write() : success();
}

Result<void> DayJournal::write() const {
    // The journal goes first; if it fails, the page is left as it was.
    if (auto written =
            write_output_file(path_in_folder(done_folder_, journal_name, native_path_style),
                              journal_text(date_, jobs_), FailureWording::explained);
        !written) {
        return written;
    }
    // Newest first, waiting jobs on top: finished A, B and waiting C, D are shown as D, C, B, A.
    std::vector<DayJob> shown(waiting_.rbegin(), waiting_.rend());
    shown.insert(shown.end(), jobs_.rbegin(), jobs_.rend());
    return write_output_file(path_in_folder(done_folder_, page_name, native_path_style),
                             day_page(date_, shown), FailureWording::explained);
}

}  // namespace dravel::tool
