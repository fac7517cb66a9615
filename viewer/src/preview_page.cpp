#include "viewer/preview_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

#include "base/json_writer.h"
#include "base/output_text.h"
#include "findings/finding_text.h"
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

// The cards' data and what they share, as the page's script reads them: one
// letter a member of a card, as the data of thousands of cards repeats them.
namespace card_key {
constexpr std::string_view number = "n";    // the card's number, as in the finding list's links
constexpr std::string_view errors = "e";    // how many errors
constexpr std::string_view warnings = "w";  // how many warnings
constexpr std::string_view name = "m";      // the panel's or the skipped plate's name as written
constexpr std::string_view findings = "f";  // [[1 error | 0 warning, text], ...]
constexpr std::string_view log = "l";       // positions in the shared lines, [position] for a note
constexpr std::string_view facts = "z";     // [Barcode0, Barcode1, W, D, T, material, FBFace]
constexpr std::string_view drawing = "d";   // the panel's drawing (write_drawing_data)
}  // namespace card_key

namespace job_key {
constexpr std::string_view cards = "cards";    // [number, errors, warnings, search key] a card
constexpr std::string_view shapes = "shapes";  // the hover texts' attribute names
constexpr std::string_view lines = "lines";    // the conversion's lines the cards point into
constexpr std::string_view words =
    "words";  // [unnamed, error, warning, note]: every program's words
}  // namespace job_key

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

// A small sample of each kind of mark, drawn with the page's own classes.
void append_legend_item(std::string& out, std::string_view swatch, std::string_view text) {
    out += "<li><svg viewBox=\"0 0 44 24\">";
    out += swatch;
    out += "</svg> ";
    out += escape_html(text);
    out += "</li>";
}

void append_legend(std::string& out) {
    out +=
        "<details class=\"legend\"><summary>图例与检查规则</summary>"
        "<p>每张图按文件自身的坐标等比例绘制：x 向右，y 向上（y 越大画得越高）。(0, 0) "
        "处的箭头是原点；"
        "y 从 0 到 -D 的板件画在原点下方。每个面按自己的坐标绘制，Face5 是从背面看的反面。"
        "点击卡片查看大图，鼠标停在标记上可看它的全部属性。</p><ul>";
    append_legend_item(out, "<rect class=\"outline\" x=\"2\" y=\"3\" width=\"40\" height=\"18\"/>",
                       "外轮廓 OutLine");
    append_legend_item(
        out, "<rect class=\"cutting-outline\" x=\"4\" y=\"5\" width=\"36\" height=\"14\"/>",
        "开料轮廓 CuttingOutLine（虚线）");
    append_legend_item(out, "<line class=\"edge lt0\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，LineType 0，板内写有封边 FB");
    append_legend_item(out, "<line class=\"edge lt1\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，LineType 1");
    append_legend_item(out,
                       "<line class=\"edge lt-other\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，其他 LineType");
    append_legend_item(out, "<g class=\"inner-line\"><path d=\"M4 20 L14 4 L30 4 L40 20 Z\"/></g>",
                       "内部线 PLInnerLine，标有深度");
    append_legend_item(out, "<circle class=\"vertical-drill\" cx=\"22\" cy=\"12\" r=\"8\"/>",
                       "垂直孔 VerticalDrill：直径为 Size_x 的圆");
    append_legend_item(
        out,
        "<g class=\"horizontal-drill\"><polygon class=\"arrow\" points=\"14,12 4,6 4,18\"/>"
        "<polygon class=\"body\" points=\"14,8 42,8 42,16 14,16\"/></g>",
        "水平孔 HorizontalDrill：箭头在板边外，指向 Angle 方向；虚线孔深 Size_x、宽 Size_y");
    append_legend_item(out, "<rect class=\"slot\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "槽 Slot：沿 Angle 长 Size_x，宽 Size_y");
    append_legend_item(out,
                       "<rect class=\"slot outside\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "超出外轮廓范围的标记");
    out +=
        "</ul><p><b>错误</"
        "b>：数值缺失、无法读取或不是有限数（NaN、inf）；厚度为 0；面没有外轮廓；"
        "没有转换出任何板件。"
        "<b>警告</b>：板件被跳过；垂直孔、槽或内部线超出外轮廓的范围（其外接矩形）";
    out += number_shown(outline_tolerance);
    out +=
        " 以上（水平孔只看入口点）；开料轮廓偏离外轮廓超过该板最厚的封边"
        "（FBFace，另加 ";
    out += number_shown(banding_rounding);
    out +=
        " 的舍入）；多块板件的 Barcode0 "
        "相同，或没有 Barcode0。<b>";
    out += findings::severity_word(Severity::note);
    out += "</b>：转换时的镜像、翻面与双面加工，不算问题。</p></details>";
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

void append_controls(std::string& out, const Totals& totals, std::size_t cards) {
    out +=
        "<div id=\"controls\"><span id=\"filters\" role=\"group\" aria-label=\"筛选\">"
        "<button type=\"button\" data-filter=\"errors\" aria-pressed=\"false\" "
        "title=\"errors\">有错误的板件 (" +
        number_of(totals.cards_with_errors) +
        ")</button> <button type=\"button\" data-filter=\"warnings\" aria-pressed=\"false\" "
        "title=\"warnings\">"
        "有警告的板件 (" +
        number_of(totals.cards_with_warnings) +
        ")</button> <button type=\"button\" data-filter=\"all\" aria-pressed=\"true\" title=\"all "
        "panels\">"
        "全部板件 (" +
        number_of(cards) +
        ")</button></span>"
        "<input id=\"search\" type=\"search\" placeholder=\"按名称或条码搜索\" "
        "aria-label=\"按名称或条码搜索\" "
        "title=\"search by name or barcode\"> <button id=\"previous\" "
        "type=\"button\">上一页</button> "
        "<button id=\"next\" type=\"button\">下一页</button> <span id=\"status\"></span></div>\n";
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

// Everything the page shows before the cards' data: its head, the summary,
// the job's log, the legend, the controls and the opening of the data.
void append_page_top(std::string& out, const PreviewJob& job, const Totals& totals) {
    out +=
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // No favicon request: the page must not reach for anything.
        "<link rel=\"icon\" href=\"data:,\">\n<title>";
    out += escape_html(job.source_name + " - Sontrak 预览");
    out += "</title>\n<style>\n";
    out += page_style;
    append_change_style(out, job);
    out += "</style>\n</head>\n<body>\n";
    out += origin_mark_svg();
    out += "\n<h1>Sontrak 预览</h1>\n<p class=\"source\">";
    out += escape_html(job.source_name);
    out += job.from_panel_list ? "：Mirelda 板件清单，已在内存中转换后预览" : "：Sontrak 生产文件";
    out += "</p>\n";
    if (!job.change.empty()) out += "<p id=\"change\">" + escape_html(job.change) + "</p>\n";
    append_summary(out, job, totals);
    if (!job.job_log.empty()) {
        out += "<details class=\"job-log\"><summary>转换记录</summary><ul>";
        for (const std::string& line : job.job_log) out += "<li>" + escape_html(line) + "</li>";
        out += "</ul></details>\n";
    }
    append_legend(out);
    out += "\n";
    append_controls(out, totals, job.cards.size());
    out +=
        "<main id=\"panels\"><noscript>板件由页面脚本绘制，请允许脚本运行。</noscript></main>\n"
        "<dialog id=\"viewer\" aria-label=\"板件大图\"><button id=\"viewer-close\" type=\"button\" "
        "title=\"close\">关闭</button><div id=\"viewer-body\"></div></dialog>\n"
        "<script id=\"panel-data\" type=\"text/plain\">";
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
    append_page_top(out, job, totals);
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
    out += "</script>\n<script>\n";
    out += page_script;
    out += "</script>\n</body>\n</html>\n";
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
