#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/day_journal.h"
#include "tool/hot_folder_text.h"

namespace dravel::tool {
namespace {

TEST(HotFolderText, NamesShowControlCharactersEscaped) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"订单 1.xml", "订单 1.xml"},       // a plain name reads as itself
        {"a\\b.xml", "a\\b.xml"},           // so does a backslash in a plain name
        {"x\ny.xml", "x\\ny.xml"},          // a line feed would break the line in two
        {"a\tb\r.xml", "a\\tb\\r.xml"},     // tabs and carriage returns
        {"\x1b[31m.xml", "\\x1b[31m.xml"},  // an escape would colour the console
        {"a\\\x7f.xml", "a\\\\\\x7f.xml"},  // once escaped, a backslash is doubled
    };
    for (const auto& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.shown;
}

TEST(HotFolderText, TimesAreFixedWidthWithoutLocale) {
    const platform::LocalTime time{2026, 3, 7, 4, 5, 9};
    EXPECT_EQ(clock_text(time), "04:05:09");
    EXPECT_EQ(date_text(time), "2026-03-07");
    EXPECT_EQ(name_time_text(time), "2026-03-07 04-05-09");  // no colon: Windows names
}

TEST(HotFolderText, WindowsTextFilesHaveAByteOrderMarkAndCrlf) {
    EXPECT_EQ(text_file_bytes("a\n需检查\n", true),
              "\xEF\xBB\xBF"
              "a\r\n需检查\r\n");
    EXPECT_EQ(text_file_bytes("a\n需检查\n", false), "a\n需检查\n");
}

TEST(DayJournal, ReadsBackWhatItWrote) {
    DayJob odd;
    odd.time = "14:03:27";
    odd.name = "x\ty\\n\n.xml";  // every character the journal escapes
    odd.panels = 12;
    odd.outcome = DayOutcome::needs_look;
    odd.warnings = 3;
    odd.page_link = "x.html";
    DayJob problem;
    problem.time = "14:04:00";
    problem.name = "坏.xml";
    problem.outcome = DayOutcome::problem;
    problem.reason = "有 4 项错误，未转换";
    problem.page_link = "../有问题/坏.html";
    const std::string text = journal_text("2026-12-18", {odd, problem});
    const std::vector<DayJob> read = read_journal(text, "2026-12-18");
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[0].name, odd.name);
    EXPECT_EQ(read[0].panels, 12U);
    EXPECT_EQ(read[0].outcome, DayOutcome::needs_look);
    EXPECT_EQ(read[0].warnings, 3U);
    EXPECT_EQ(read[1].reason, problem.reason);
    EXPECT_EQ(read[1].page_link, problem.page_link);
    // Another day's journal starts the day empty; a line cut short is left out.
    EXPECT_TRUE(read_journal(text, "2026-12-19").empty());
    EXPECT_EQ(read_journal(text.substr(0, text.size() - 10), "2026-12-18").size(), 1U);
}

}  // namespace
}  // namespace dravel::tool
