#include "tool/day_page.h"

#include "base/output_text.h"
#include "viewer/html_text.h"

namespace dravel::tool {
namespace {

// How often an open page reads itself again. A job takes a few seconds to
// settle and convert, so a faster page would show nothing sooner.
constexpr std::uint64_t reload_seconds = 5;

// The preview page's face (its fonts and its colours for clean, needs a look
// and errors), cut down to a summary and one table.
constexpr std::string_view day_style =
    R"(body { font-family: system-ui, "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", sans-serif; margin: 0 1.5rem 2rem; color: #222; }
h1 { margin: 0.8rem 0 0.2rem; font-size: 1.4rem; }
#summary { font-size: 1.15rem; margin: 0.6rem 0; padding: 0.6rem 0.9rem; border-radius: 6px; }
#summary.clean { background: #e8f5e9; border: 1px solid #66bb6a; }
#summary.faulty { background: #fff3e0; border: 1px solid #ef6c00; }
#summary.has-errors { background: #ffebee; border: 1px solid #c62828; }
#summary span { white-space: nowrap; }
#jobs { border-collapse: collapse; width: 100%; }
#jobs th { text-align: left; border-bottom: 2px solid #888; padding: 0.3rem 0.6rem; }
#jobs td { border-bottom: 1px solid #ddd; padding: 0.3rem 0.6rem; vertical-align: baseline; }
#jobs td.time, #jobs td.panels { white-space: nowrap; font-variant-numeric: tabular-nums; }
#jobs td.panels { text-align: right; }
#jobs td.name { overflow-wrap: anywhere; }
#jobs tr.problem { background: #ffebee; }
#jobs tr.problem td:first-child { box-shadow: inset 4px 0 #c62828; }
#jobs tr.needs-look td:first-child { box-shadow: inset 4px 0 #ef6c00; }
#jobs tr.waiting { color: #455a64; }
.change { color: #555; font-size: 0.9rem; }
.badge { font-size: 0.85rem; color: #fff; padding: 0 0.35rem; border-radius: 3px; white-space: nowrap; margin-right: 0.4rem; }
.badge.clean { background: #2e7d32; }
.badge.warning { background: #ef6c00; }
.badge.error { background: #c62828; }
.badge.waiting { background: #546e7a; }
.problem .reason { color: #b71c1c; }
a { color: #0d47a1; }
)";

// Reads the page again every few seconds and comes back to where it was
// scrolled to, so that the operator reading further down is not thrown to
// the top. Without scripts the refresh in <noscript> does the reading.
constexpr std::string_view reload_script_start = R"((function () {
  var key = 'day-page-scroll';
  try {
    var saved = sessionStorage.getItem(key);
    sessionStorage.removeItem(key);
    if (saved !== null) window.scrollTo(0, Number(saved));
  } catch (ignored) { /* no storage: the page starts at the top */ }
  setTimeout(function () {
    try { sessionStorage.setItem(key, String(window.scrollY)); } catch (ignored) { /* as above */ }
    location.reload();
  }, )";
constexpr std::string_view reload_script_end = ");\n})();\n";

std::string number_of(std::uint64_t value) { return integer_text(value); }

// Text for the page: a control character (a line feed in a file name) shows
// as its visible picture instead of vanishing into white space.
std::string shown(std::string_view text) {
    std::string visible;
    visible.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            // U+2400 + byte, in UTF-8.
            visible += "\xE2\x90";
            visible += static_cast<char>(0x80 + byte);
        } else if (byte == 0x7F) {
            visible += "\xE2\x90\xA1";
        } else {
            visible += c;
        }
    }
    return view::escape_html(visible);
}

// A relative link as a URL: every byte but letters, digits, "-._~" and the
// folder separator is percent-encoded, so that a "#", "?" or "%" in a name is
// part of the file's name, and a name that is not UTF-8 still leads to its
// file's bytes.
std::string link_target(std::string_view link) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string url;
    for (const char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0x0F];
        }
    }
    return url;
}

const char* row_class(DayOutcome outcome) {
    switch (outcome) {
        case DayOutcome::converted: return "converted";
        case DayOutcome::needs_look: return "needs-look";
        case DayOutcome::problem: return "problem";
        case DayOutcome::waiting: return "waiting";
    }
    return "converted";
}

struct DayCounts {
    std::uint64_t converted = 0;  // documents written, those that need a look included
    std::uint64_t needs_look = 0;
    std::uint64_t problems = 0;
    std::uint64_t waiting = 0;
};

DayCounts counts_of(const std::vector<DayJob>& jobs) {
    DayCounts counts;
    for (const DayJob& job : jobs) {
        switch (job.outcome) {
            case DayOutcome::converted: ++counts.converted; break;
            case DayOutcome::needs_look:
                ++counts.converted;
                ++counts.needs_look;
                break;
            case DayOutcome::problem: ++counts.problems; break;
            case DayOutcome::waiting: ++counts.waiting; break;
        }
    }
    return counts;
}

void append_count(std::string& out, std::string_view data_name, std::string_view label,
                  std::uint64_t value) {
    out += "<span data-";
    out += data_name;
    out += "=\"" + number_of(value) + "\">";
    out += label;
    out += ' ' + number_of(value) + " 个</span>";
}

void append_summary(std::string& out, const DayCounts& counts) {
    out += "<p id=\"summary\" class=\"";
    if (counts.problems > 0) {
        out += "faulty has-errors";
    } else if (counts.needs_look + counts.waiting > 0) {
        out += "faulty";
    } else {
        out += "clean";
    }
    out += "\">";
    append_count(out, "converted", "转换", counts.converted);
    out += "，";
    append_count(out, "needs-look", "需检查", counts.needs_look);
    out += "，";
    append_count(out, "problems", "有问题", counts.problems);
    out += "，";
    append_count(out, "waiting", "等待", counts.waiting);
    out += "</p>\n";
}

void append_outcome(std::string& out, const DayJob& job) {
    switch (job.outcome) {
        case DayOutcome::converted: out += "<span class=\"badge clean\">已转换</span>"; return;
        case DayOutcome::needs_look:
            out += "<span class=\"badge warning\">需检查 " + number_of(job.warnings) + " 项</span>";
            return;
        case DayOutcome::problem: out += "<span class=\"badge error\">有问题</span>"; break;
        case DayOutcome::waiting: out += "<span class=\"badge waiting\">等待</span>"; break;
    }
    out += "<span class=\"reason\">" + shown(job.reason) + "</span>";
}

void append_row(std::string& out, const DayJob& job) {
    out += "<tr class=\"job ";
    out += row_class(job.outcome);
    out +=
        "\"><td class=\"time\">" + shown(job.time) + "</td><td class=\"name\">" + shown(job.name);
    if (!job.change.empty()) out += "<div class=\"change\">" + shown(job.change) + "</div>";
    out += "</td><td class=\"panels\">";
    out += job.panels == 0 ? std::string("—") : number_of(job.panels) + " 块";
    out += "</td><td class=\"outcome\">";
    append_outcome(out, job);
    out += "</td><td class=\"page\">";
    if (!job.page_link.empty()) out += "<a href=\"" + link_target(job.page_link) + "\">预览</a>";
    out += "</td></tr>\n";
}

}  // namespace

std::string day_page(std::string_view date, const std::vector<DayJob>& jobs) {
    const std::string day = shown(date);
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // No favicon request: the page must not reach for anything.
        "<link rel=\"icon\" href=\"data:,\">\n<noscript><meta http-equiv=\"refresh\" content=\"";
    out += number_of(reload_seconds);
    out += "\"></noscript>\n<title>" + day + " 转换记录</title>\n<style>\n";
    out += day_style;
    out += "</style>\n</head>\n<body>\n<h1>" + day + " 转换记录</h1>\n";
    append_summary(out, counts_of(jobs));
    if (jobs.empty()) {
        out += "<p id=\"no-jobs\">今天还没有任务。</p>\n";
    } else {
        out +=
            "<table id=\"jobs\">\n<thead><tr><th>时间</th><th>文件</th><th>板件</th>"
            "<th>结果</th><th>预览页面</th></tr></thead>\n<tbody>\n";
        for (const DayJob& job : jobs) append_row(out, job);
        out += "</tbody>\n</table>\n";
    }
    out += "<script>\n";
    out += reload_script_start;
    out += number_of(reload_seconds * 1000);
    out += reload_script_end;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace dravel::tool
