#include "viewer/preview_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <iterator>

#include "base/json_writer.h"
#include "base/output_text.h"
#include "findings/finding_text.h"
#include "page_data.h"
#include "page_text.h"
#include "viewer/html_text.h"
#include "viewer/panel_drawing.h"

namespace dravel::view {

// The page shows the panels and findings as the findings library reads them.
using findings::banding_rounding;
using findings::FaceView;
using findings::Finding;
using findings::finding;
using findings::outline_tolerance;
using findings::PanelView;
using findings::Rule;
using findings::Severity;

namespace {

// How many lines of the finding list show before the rest is folded away:
// about one screen together with the heading and the counts.
constexpr std::size_t visible_finding_lines = 12;

std::string number_of(std::size_t value) { return integer_text(static_cast<std::int64_t>(value)); }

std::string_view shown_name(const PanelCard& card) {
    return card.name_size == 0 ? findings::unnamed_panel : card.name();
}

std::size_t count(const std::vector<Finding>& findings, Severity severity) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [&](const Finding& f) { return f.severity == severity; }));
}

const char* severity_class(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}
std::string_view severity_label(Severity severity) { return findings::severity_word(severity); }

// A tolerance as its shortest decimal text ("0.01").
std::string number_shown(double value) {
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return std::string(digits.data(), end);
}

std::string written(const std::optional<std::string>& value) {
    return value ? *value : std::string("—");
}

std::string search_key(const PanelView& panel) {
    std::string key = panel.name;
    for (const std::string* part : {&panel.barcode0, &panel.barcode1}) {
        key += '\n';
        key += *part;
    }
    for (const FaceView& face : panel.faces) {
        key += '\n';
        key += face.barcode;
    }
    return key;
}

struct Totals {
    std::size_t panels = 0;
    std::size_t skipped = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    std::size_t cards_with_errors = 0;
    std::size_t cards_with_warnings = 0;
};

Totals totals_of(const PreviewJob& job) {
    Totals totals;
    totals.errors = count(job.job_findings, Severity::error);
    totals.warnings = count(job.job_findings, Severity::warning);
    totals.panels = job.cards.size();
    for (const PanelCard& card : job.cards) {
        const bool skipped =
            std::any_of(card.findings.begin(), card.findings.end(),
                        [](const Finding& found) { return found.rule == Rule::skipped_panel; });
        totals.skipped += skipped ? 1 : 0;
        const std::size_t errors = count(card.findings, Severity::error);
        const std::size_t warnings = count(card.findings, Severity::warning);
        totals.errors += errors;
        totals.warnings += warnings;
        totals.notes += card.notes;
        totals.cards_with_errors += errors > 0 ? 1 : 0;
        totals.cards_with_warnings += warnings > 0 ? 1 : 0;
    }
    return totals;
}

void append_count(std::string& out, std::string_view label, std::size_t value) {
    out += "<span>";
    out += label;
    out += ' ';
    out += number_of(value);
    out += "</span>";
}

// One line per finding, grouped by card: cards with errors first, then those
// with warnings only, each in document order with its errors first.
void append_finding_list(std::string& out, const PreviewJob& job) {
    std::vector<const PanelCard*> order;
    for (const PanelCard& card : job.cards) {
        if (count(card.findings, Severity::error) > 0) order.push_back(&card);
    }
    for (const PanelCard& card : job.cards) {
        if (count(card.findings, Severity::error) == 0 && !card.findings.empty())
            order.push_back(&card);
    }
    std::size_t lines = 0;
    std::size_t total = job.job_findings.size();
    for (const PanelCard* card : order) total += card->findings.size();
    if (total == 0) return;
    out += "<ol class=\"finding-list\">";
    for (const Finding& finding : job.job_findings) {
        ++lines;
        out += "<li class=\"";
        out += severity_class(finding.severity);
        out += "\"><span class=\"sev\">";
        out += severity_label(finding.severity);
        out += "</span><span>" + escape_html(findings::finding_text(finding)) + "</span></li>";
    }
    for (const PanelCard* card : order) {
        const std::string number = number_of(card->number);
        for (std::size_t i = 0; i < card->findings.size(); ++i) {
            if (lines == visible_finding_lines) {
                out += "</ol><details id=\"more-findings\"><summary>其余 " +
                       number_of(total - lines) + " 条</summary><ol class=\"finding-list\">";
            }
            ++lines;
            const Finding& finding = card->findings[i];
            out += "<li class=\"";
            out += severity_class(finding.severity);
            out += i > 0 ? " continued\">" : "\">";
            out += "<a href=\"#panel-";
            out += number;
            out += "\">#";
            out += number;
            out += ' ';
            out += escape_html(shown_name(*card));
            out += "</a>";
            out += "<span class=\"sev\">";
            out += severity_label(finding.severity);
            out += "</span><span>" + escape_html(findings::finding_text(finding)) + "</span></li>";
        }
    }
    out += lines > visible_finding_lines ? "</ol></details>" : "</ol>";
}

void append_summary(std::string& out, const PreviewJob& job, const Totals& totals) {
    out += "<section id=\"overview\"><p id=\"summary\" data-panels=\"" + number_of(totals.panels) +
           "\" data-skipped=\"" + number_of(totals.skipped) + "\" data-errors=\"" +
           number_of(totals.errors) + "\" data-warnings=\"" + number_of(totals.warnings) +
           "\" class=\"";
    if (totals.errors + totals.warnings == 0) {
        out += "clean\"><span class=\"verdict\">✓ 无需检查：没有错误，也没有警告</span>";
    } else {
        out += totals.errors > 0 ? "faulty has-errors\">" : "faulty\">";
        out += "<span class=\"verdict\">需要检查</span>";
    }
    out += "<span class=\"counts\">";
    append_count(out, "板件", totals.panels);
    if (job.from_panel_list) append_count(out, "跳过", totals.skipped);
    append_count(out, "错误", totals.errors);
    append_count(out, "警告", totals.warnings);
    if (job.from_panel_list)
        append_count(out, findings::severity_word(Severity::note), totals.notes);
    out += "</span></p>";
    append_finding_list(out, job);
    out += "</section>\n";
}

// The page's text, handed on to the sink a mebibyte at a time: the page of a
// large job is never held whole.
class PageOutput {
public:
    explicit PageOutput(const std::function<Result<void>(std::string_view)>& sink) : sink_(sink) {
        text_.reserve(piece_size + piece_size / 4);
    }

    std::string& text() { return text_; }

    // Hands the text on once it makes a piece, or at the end whatever is left.
    Result<void> flush(bool at_end = false) {
        if (text_.empty() || (!at_end && text_.size() < piece_size)) return success();
        Result<void> sent = sink_(text_);
        text_.clear();
        return sent;
    }

private:
    static constexpr std::size_t piece_size = std::size_t{1} << 20;

    const std::function<Result<void>(std::string_view)>& sink_;
    std::string text_;
};

// The cards' data after their findings go in blocks that are mostly this full.
constexpr std::size_t card_block_size = std::size_t{1} << 20;

}  // namespace

std::string& TextBlocks::open_block() {
    // A block starts where the last one has too little room left for a
    // card, so that appending to it seldom has to move it.
    if (blocks_.empty() ||
        blocks_.back().capacity() - blocks_.back().size() < card_block_size / 8) {
        blocks_.emplace_back();
        blocks_.back().reserve(card_block_size);
    }
    return blocks_.back();
}

PanelCard& add_card(PreviewJob& job, std::size_t number, const PanelView* panel,
                    std::string_view plate_name, const std::vector<LogLine>& log) {
    PanelCard& card = job.cards.emplace_back();
    card.number = number;
    if (panel != nullptr) {
        card.search_key = search_key(*panel);
        card.name_size = panel->name.size();
    } else {
        card.search_key = plate_name;
        card.name_size = plate_name.size();
    }
    card.notes = static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [](const LogLine& line) { return line.note; }));
    SharedTexts& shared = job.shared;
    card.data = job.card_data.add([&](std::string& out) {
        JsonWriter json(out);
        if (!log.empty()) {
            json.key(card_key::log);
            json.begin_array();
            for (const LogLine& line : log) {
                const auto [at, added] =
                    shared.line_index.try_emplace(line.text, shared.lines.size());
                if (added) shared.lines.push_back(line.text);
                if (line.note) json.begin_array();
                json.integer(at->second);
                if (line.note) json.end_array();
            }
            json.end_array();
        }
        if (panel != nullptr) {
            json.key(card_key::facts);
            json.begin_array();
            json.text(panel->barcode0);
            json.text(panel->barcode1);
            json.text(written(panel->width));
            json.text(written(panel->depth));
            json.text(written(panel->thickness));
            json.text(panel->material);
            json.text(written(panel->fb_face));
            json.end_array();
            json.key(card_key::drawing);
            write_drawing_data(json, *panel, shared.shapes);
        }
    });
    return card;
}

namespace {

// The cards changed or added since the job's last version, marked by their
// numbers, which every card element carries wherever the script builds it: a
// page without such cards stays as it always was.
void append_change_style(std::string& out, const PreviewJob& job) {
    for (const CardChange change : {CardChange::changed, CardChange::added}) {
        std::string cards;
        std::string headers;
        for (const PanelCard& card : job.cards) {
            if (card.change != change) continue;
            const std::string selector =
                "article.card[data-number=\"" + number_of(card.number) + "\"]";
            if (!cards.empty()) {
                cards += ",\n";
                headers += ",\n";
            }
            cards += selector;
            headers += selector + " header::after";
        }
        if (cards.empty()) continue;
        out += cards + " { background: #e3f2fd; }\n";
        out += headers + " { content: \"";
        out += change == CardChange::changed ? "已修改" : "新增";
        out += "\"; color: #fff; background: #1565c0; border-radius: 3px; padding: 0 0.3rem; }\n";
    }
    if (!job.change.empty())
        out +=
            "#change { background: #e3f2fd; border: 1px solid #1565c0; padding: 0.3rem 0.6rem; }\n";
}

// A part of the page's skeleton with each {{name}} in it replaced by its
// field's text; a name without a field stays as it is written.
struct Field {
    std::string_view name;
    std::string_view text;
};

void append_filled(std::string& out, std::string_view part, std::initializer_list<Field> fields) {
    for (std::size_t at = part.find("{{"); at != std::string_view::npos; at = part.find("{{")) {
        const std::size_t end = part.find("}}", at);
        if (end == std::string_view::npos) break;
        const std::string_view name = part.substr(at + 2, end - at - 2);
        const auto* field = std::find_if(fields.begin(), fields.end(),
                                         [&](const Field& f) { return f.name == name; });
        out += part.substr(0, field == fields.end() ? end + 2 : at);
        if (field != fields.end()) out += field->text;
        part.remove_prefix(end + 2);
    }
    out += part;
}

// The skeleton before and after the cards' data.
struct PageParts {
    std::string_view top;
    std::string_view end;
};

PageParts page_parts() {
    constexpr std::string_view data = "{{data}}";
    const std::size_t at = page_template.find(data);
    return {page_template.substr(0, at), page_template.substr(at + data.size())};
}

std::string job_log_of(const PreviewJob& job) {
    if (job.job_log.empty()) return {};
    std::string out = "<details class=\"job-log\"><summary>转换记录</summary><ul>";
    for (const std::string& line : job.job_log) out += "<li>" + escape_html(line) + "</li>";
    out += "</ul></details>\n";
    return out;
}

// Everything the page shows before the cards' data: its head, the summary,
// the job's log, the legend, the controls and the opening of the data.
void append_page_top(std::string& out, std::string_view top, const PreviewJob& job,
                     const Totals& totals) {
    std::string change_style;
    append_change_style(change_style, job);
    std::string summary;
    append_summary(summary, job, totals);
    const std::string change = job.change.empty()
                                   ? std::string()
                                   : "<p id=\"change\">" + escape_html(job.change) + "</p>\n";
    append_filled(out, top,
                  {{"source", escape_html(job.source_name)},
                   {"style", page_style},
                   {"change_style", change_style},
                   {"source_kind", job.from_panel_list ? "：Mirelda 板件清单，已在内存中转换后预览"
                                                       : "：Sontrak 生产文件"},
                   {"change", change},
                   {"summary", summary},
                   {"job_log", job_log_of(job)},
                   {"error", findings::severity_word(Severity::error)},
                   {"warning", findings::severity_word(Severity::warning)},
                   {"note", findings::severity_word(Severity::note)},
                   {"outline_tolerance", number_shown(outline_tolerance)},
                   {"banding_rounding", number_shown(banding_rounding)},
                   {"cards_with_errors", number_of(totals.cards_with_errors)},
                   {"cards_with_warnings", number_of(totals.cards_with_warnings)},
                   {"cards", number_of(job.cards.size())}});
}

}  // namespace

void append_card_data(std::string& out, const PreviewJob& job, const PanelCard& card) {
    JsonWriter json(out);
    json.begin_object();
    json.key(card_key::number);
    json.integer(card.number);
    json.key(card_key::errors);
    json.integer(count(card.findings, Severity::error));
    json.key(card_key::warnings);
    json.integer(count(card.findings, Severity::warning));
    json.key(card_key::name);
    json.text(card.name());
    if (!card.findings.empty()) {
        json.key(card_key::findings);
        json.begin_array();
        for (const Finding& finding : card.findings) {
            json.begin_array();
            json.integer(finding.severity == Severity::error ? 1 : 0);
            json.text(findings::finding_text(finding));
            json.end_array();
        }
        json.end_array();
    }
    const std::string_view rest = job.card_data.text(card.data);
    if (!rest.empty()) {
        out += ',';
        out += rest;
    }
    json.end_object();
}

Result<void> write_preview_page(const PreviewJob& job,
                                const std::function<Result<void>(std::string_view)>& sink) {
    const Totals totals = totals_of(job);
    PageOutput page(sink);
    std::string& out = page.text();
    const PageParts parts = page_parts();
    append_page_top(out, parts.top, job, totals);
    // One card a line, so that the page parses only the cards it shows; the
    // last line holds what the filters and the search need of every card.
    for (const PanelCard& card : job.cards) {
        append_card_data(out, job, card);
        out += '\n';
        if (auto sent = page.flush(); !sent) return sent;
    }
    JsonWriter json(out);
    json.begin_object();
    json.key(job_key::cards);
    json.begin_array();
    for (const PanelCard& card : job.cards) {
        json.begin_array();
        json.integer(card.number);
        json.integer(count(card.findings, Severity::error));
        json.integer(count(card.findings, Severity::warning));
        json.text(card.search_key);
        json.end_array();
        if (auto sent = page.flush(); !sent) return sent;
    }
    json.end_array();
    json.key(job_key::shapes);
    write_title_shapes(json, job.shared.shapes);
    json.key(job_key::lines);
    json.begin_array();
    for (const std::string& line : job.shared.lines) {
        json.text(line);
        if (auto sent = page.flush(); !sent) return sent;
    }
    json.end_array();
    json.key(job_key::words);
    json.begin_array();
    json.text(findings::unnamed_panel);
    for (const Severity severity : {Severity::error, Severity::warning, Severity::note})
        json.text(findings::severity_word(severity));
    json.end_array();
    json.end_object();
    // The script shows one page of the cards that pass the filter and the
    // search; a link to #panel-N opens card N enlarged, wherever it is. Cards
    // are built from their data only when shown, and only through the DOM:
    // the document's texts are set as text and never read as markup.
    append_filled(out, parts.end, {{"script", page_script}});
    return page.flush(true);
}

std::string preview_page(const PreviewJob& job) {
    std::string page;
    const auto whole = [&page](std::string_view piece) -> Result<void> {
        page += piece;
        return success();
    };
    (void)write_preview_page(job, whole);
    return page;
}

}  // namespace dravel::view
