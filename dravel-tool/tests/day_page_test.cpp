/*
 * Checks the HTML page that day_page builds from a date and a list of jobs. row_texts and
 * summary_of strip the markup again, so that most expectations compare what a reader sees, while
 * searches in the raw page cover what stripping would hide: classes, escaping, links and the
 * reload code. The helpers rely on the exact spelling of some tags, so a change to the page's
 * markup may need a change to them as well.
 */
#include "tool/day_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel::tool {
namespace {

// The rows of the job table, each as its cells' texts joined by " | ", the
// markup taken out and the five escaped characters read back.
std::vector<std::string> row_texts(const std::string& page) {
    std::vector<std::string> rows;
    // The quote is left open on purpose, because the outcome's class follows, as in "job problem".
    const std::string start = "<tr class=\"job ";
    for (std::size_t at = page.find(start); at != std::string::npos;
         at = page.find(start, at + 1)) {
        const std::size_t end = page.find("</tr>", at);
        const std::string row = page.substr(at, end - at);
        std::string text;
        bool in_tag = false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The nine characters are the end of one cell and the start of the next, with nothing
            // between them. An empty last cell still gets its separator, which is why rows without
            // a link are expected to end in " | ".
            if (row.compare(i, 9, "</td><td ") == 0 && !text.empty()) text += " | ";
            // The flag is set before the character is copied and cleared after it, so both angle
            // brackets are dropped along with the tag.
            if (row[i] == '<') in_tag = true;
            if (!in_tag) text += row[i];
            if (row[i] == '>') in_tag = false;
        }
        // "&amp;" must come last. Decoded first, "&amp;lt;" would turn into "&lt;" and then into
        // "<", which hides a text that was escaped correctly.
        for (const auto& [reference, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                                   {"&gt;", ">"},
                                                   {"&quot;", "\""},
                                                   {"&#39;", "'"},
                                                   {"&amp;", "&"}}) {
            // Going on from i + 1 keeps a decoded "&" from being read again: "&amp;amp;" becomes
            // "&amp;" and stays so.
            for (std::size_t i = text.find(reference); i != std::string::npos;
                 i = text.find(reference, i + 1)) {
                text.replace(i, reference.size(), character);
            }
        }
        rows.push_back(text);
    }
    return rows;
}

std::string summary_of(const std::string& page) {
    const std::size_t at = page.find("<p id=\"summary\"");
    // The paragraph has to exist, as substr throws on a start of npos. References are not decoded
    // here, so this suits only summaries without escaped characters.
    const std::string summary = page.substr(at, page.find("</p>", at) - at);
    std::string text;
    bool in_tag = false;
    for (const char c : summary) {
        if (c == '<') in_tag = true;
        if (!in_tag) text += c;
        if (c == '>') in_tag = false;
    }
    return text;
}

// Sets what every row needs; the remaining fields keep their defaults until a test fills them in.
DayJob job(std::string time, std::string name, std::uint64_t panels, DayOutcome outcome) {
    DayJob j;
    j.time = std::move(time);
    j.name = std::move(name);
    j.panels = panels;
    j.outcome = outcome;
    return j;
}

TEST(DayPage, CountsThenOneRowPerJobInTheOrderGiven) {
    DayJob clean = job("14:03:27", "a.xml", 273, DayOutcome::converted);
    clean.page_link = "a.html";
    DayJob look = job("14:01:05", "b.xml", 12, DayOutcome::needs_look);
    look.warnings = 3;
    look.page_link = "b.html";
    look.change = "比上一版本少 2 块板件";
    DayJob faulty = job("13:59:59", "c.xml", 0, DayOutcome::problem);
    faulty.reason = "XML 解析失败: 第 3 行";
    faulty.page_link = "../有问题/c.html";
    DayJob held = job("13:58:00", "d.xml", 0, DayOutcome::waiting);
    held.reason = "正被其他程序使用，关闭后再转换";
    DayJob again = job("09:00:00", "a.xml", 270, DayOutcome::converted);

    const std::string page = day_page("2026-12-18", {clean, look, faulty, held, again});
    // The 3 are clean, look and again: a job that needs a look counts as converted too, and a
    // second job for a.xml counts anew.
    EXPECT_EQ(summary_of(page), "转换 3 个，需检查 1 个，有问题 1 个，等待 1 个");
    // Text of the same cell runs together once the tags are gone, so the change follows the name
    // directly and the reason follows the outcome.
    const std::vector<std::string> expected = {
        "14:03:27 | a.xml | 273 块 | 已转换 | 预览",
        "14:01:05 | b.xml比上一版本少 2 块板件 | 12 块 | 需检查 3 项 | 预览",
        "13:59:59 | c.xml | — | 有问题XML 解析失败: 第 3 行 | 预览",
        "13:58:00 | d.xml | — | 等待正被其他程序使用，关闭后再转换 | ",
        "09:00:00 | a.xml | 270 块 | 已转换 | ",
    };
    EXPECT_EQ(row_texts(page), expected);
    EXPECT_NE(page.find("<tr class=\"job problem\">"), std::string::npos);
    EXPECT_NE(page.find("<title>2026-12-18 转换记录</title>"), std::string::npos);
    EXPECT_EQ(page.find("今天还没有任务"), std::string::npos);
}

TEST(DayPage, AnEmptyDaySaysSo) {
    const std::string page = day_page("2026-12-18", {});
    EXPECT_EQ(summary_of(page), "转换 0 个，需检查 0 个，有问题 0 个，等待 0 个");
    EXPECT_NE(page.find("<p id=\"no-jobs\">今天还没有任务。</p>"), std::string::npos);
    EXPECT_TRUE(row_texts(page).empty());
}

TEST(DayPage, EveryTextEscapedAndEveryLinkEncoded) {
    // Holds a cell end, a script, both kinds of quote and a ready-made reference, which must
    // itself be escaped to show up as typed.
    const std::string hostile = "</td><script>alert('x')</script>\"&amp;";
    DayJob bad = job(hostile, hostile, 1, DayOutcome::problem);
    bad.reason = hostile;
    bad.change = hostile;
    const std::string page = day_page(hostile, {bad});
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("'x'"), std::string::npos);
    EXPECT_EQ(page.find("\"&amp;"), std::string::npos);
    ASSERT_EQ(row_texts(page).size(), 1U);
    // Getting the same text back shows that it was escaped exactly once: unescaped tags would
    // vanish, and double escaping would leave references behind. The panel count also shows that a
    // problem row prints a dash only for lack of panels.
    EXPECT_EQ(row_texts(page)[0],
              hostile + " | " + hostile + hostile + " | 1 块 | 有问题" + hostile + " | ");

    struct Case {
        std::string link;
        std::string href;
    };
    // Slashes and dots stay, so that relative paths still work. A "%" is encoded as well: "%20"
    // within a name becomes "%2520", or the browser would look for a name with a space.
    const Case cases[] = {
        {"a.html", "a.html"},
        {"../有问题/订单 1.html", "../%E6%9C%89%E9%97%AE%E9%A2%98/%E8%AE%A2%E5%8D%95%201.html"},
        // A "#", "?" or "%" is part of the file's name, not of the address.
        {"a#1?b%20.html", "a%231%3Fb%2520.html"},
        {"\"><b>.html", "%22%3E%3Cb%3E.html"},
        // A name that is not UTF-8 keeps its bytes.
        {"\xff\x01~_-.html", "%FF%01~_-.html"},
    };
    for (const Case& c : cases) {
        DayJob linked = job("10:00:00", "a.xml", 1, DayOutcome::converted);
        linked.page_link = c.link;
        EXPECT_NE(day_page("2026-12-18", {linked}).find("<a href=\"" + c.href + "\">预览</a>"),
                  std::string::npos)
            << c.link;
    }
}

TEST(DayPage, AControlCharacterInANameStaysVisible) {
    // The line feed and the delete character are replaced by their visible symbols, so the name
    // stays on one line.
    const std::string page =
        day_page("2026-12-18", {job("10:00:00", "a\nb\x7f.xml", 1, DayOutcome::converted)});
    EXPECT_EQ(row_texts(page)[0], "10:00:00 | a␊b␡.xml | 1 块 | 已转换 | ");
}

TEST(DayPage, SelfContainedAndReloadsItself) {
    DayJob linked = job("10:00:00", "a.xml", 1, DayOutcome::converted);
    linked.page_link = "a.html";
    const std::string page = day_page("2026-12-18", {linked});
    // "//" also rules out addresses without a scheme, and with them any such comment in the page's
    // script.
    for (const char* outside : {"http:", "https:", "src=", "//", "@import", "url("}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // The two ways of reloading exclude each other: the tag counts only where scripts are off, and
    // both use 5 seconds (5000 ms).
    EXPECT_NE(page.find("<noscript><meta http-equiv=\"refresh\" content=\"5\"></noscript>"),
              std::string::npos);
    // Matches the script's line break and indentation too, so reformatting it fails here.
    EXPECT_NE(page.find("location.reload();\n  }, 5000);"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</html>\n"));
}

}  // namespace
}  // namespace dravel::tool
