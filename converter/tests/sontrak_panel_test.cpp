/*
 * Runs panel lists through a forward conversion and requires that each converted panel, described
 * from its report, equals as text the panel read back from what was written. Both tests hand a
 * list and a label to expect_same_both_ways, which leaves the conversion to
 * round_trip::convert_both_ways and compares its two result vectors index by index. One test takes
 * its lists from the XML fixtures on disk; the other builds small lists in memory with plate() and
 * mostly the shared outline.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sontrak_round_trip.h"

namespace dravel {
namespace {

// The panel a forward conversion reports is the panel its written text reads
// as, to the bit: the core's one Sontrak model, whichever way it is reached.
void expect_same_both_ways(const std::string& list, const std::string& what) {
    const Result<round_trip::BothWays> both = round_trip::convert_both_ways(list);
    // A failed ASSERT returns from this helper only, so a caller's loop still goes on to its next
    // list.
    ASSERT_TRUE(both.ok()) << what << ": " << both.error();
    const round_trip::BothWays& judged = both.value();
    ASSERT_EQ(judged.reported.size(), judged.read.size()) << what;
    // Without this check a list from which nothing converts would pass, since the loop below would
    // compare nothing.
    EXPECT_FALSE(judged.read.empty()) << what << ": no panel converted";
    for (std::size_t i = 0; i < judged.read.size(); ++i) {
        EXPECT_EQ(judged.reported[i], judged.read[i]) << what << ", panel " << i + 1;
    }
}

// Both arguments are pasted in unescaped, so a reference such as &#10; reaches the parser as a
// reference. A raw line break there would already be read as a space.
std::string plate(const std::string& attributes, const std::string& content) {
    return "<patchs><plate " + attributes + ">" + content + "</plate></patchs>";
}

// Four edges, each starting where the one before ends: (0,0), (0,400), (600,400), (600,0) and
// back, which fits the width 600 and depth 400 used beside it.
const std::string square =
    "<points><point startpoint=\"(0,0,0)\" endpoint=\"(0,400,0)\" fb=\"1\"/>"
    "<point startpoint=\"(0,400,0)\" endpoint=\"(600,400,0)\"/>"
    "<point startpoint=\"(600,400,0)\" endpoint=\"(600,0,0)\"/>"
    "<point startpoint=\"(600,0,0)\" endpoint=\"(0,0,0)\"/></points>";

TEST(SontrakPanel, ReadsAsTheWrittenTextOfEveryFixture) {
    const std::filesystem::path folder = DRAVEL_TEST_DATA_DIR "/plates";
    std::size_t lists = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Other files in the folder are skipped and are not counted in lists.
        if (entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string list((std::istreambuf_iterator<char>(file)), {});
        // Directory order is unspecified, so the file name in the label is what identifies a
        // failing fixture.
        expect_same_both_ways(list, entry.path().filename().string());
        ++lists;
    }
    // An empty folder would otherwise pass without converting anything.
    EXPECT_GT(lists, 0U);
}

// Values that the written text changes or that cannot be read back as
// numbers: the record must give what the text gives.
TEST(SontrakPanel, ReadsAsTheWrittenTextOfOddValues) {
    // The reason doubles as the failure label; the list is an owning string because plate() builds
    // it at run time.
    const struct {
        const char* why;
        std::string list;
    } table[] = {
        {"line breaks and tabs in names read back as spaces",
         plate("platenickname=\"a&#10;b&#13;&#10;c&#13;d&#9;e\" numbercode=\"x&#10;y\" "
               "width=\"600\" depth=\"400\" height=\"18\"",
               square + "<holes><hole point=\"(50,30,0)\" direction=\"1\" diameter=\"5\" "
                        "depth=\"12\" holetag=\"t&#13;&#10;u\"/></holes>")},
        {"markup characters in names are escaped",
         plate("platenickname=\"&lt;a&amp;&quot;b&gt;\" width=\"600\" depth=\"400\" height=\"18\"",
               square)},
        {"numbers that are not finite", plate("width=\"NaN\" depth=\"inf\" height=\"-inf\"",
                                              square + "<holes><hole point=\"(nan,inf,0)\" "
                                                       "direction=\"1\" diameter=\"-5\" "
                                                       "depth=\"nan\"/></holes>")},
        {"negative sizes, negative zero, the far ends of the range",
         plate("width=\"1e300\" depth=\"-5\" height=\"4.9e-324\"",
               "<holes><hole point=\"(1e-310,-1e308,0)\" direction=\"1\" diameter=\"-3\" "
               "depth=\"2\"/><hole point=\"(0,250,9)\" direction=\"0\" "
               "drilldirection=\"(1,0,0)\" positionside=\"0\" diameter=\"-8\" depth=\"-30\"/>"
               "</holes>")},
        {"an unreadable vertex between edges of other texts and line types",
         plate("width=\"600\" depth=\"400\" height=\"18\"",
               "<points><point startpoint=\"(0,0,0)\" endpoint=\"(0,400,0)\" fb=\"1\"/>"
               "<point startpoint=\"(0,400,0)\" endpoint=\"(nan,400,0)\" fb=\"2\"/>"
               "<point startpoint=\"(nan,400,0)\" endpoint=\"(600,0,0)\" fb=\"3\"/>"
               "<point startpoint=\"(600,0,0)\" endpoint=\"(0,0,0)\" fb=\"3\"/></points>")},
        {"a plate without points",
         plate("width=\"600\" depth=\"400\" height=\"18\"",
               "<slottings><slotting slottingstartx=\"0\" slottingstarty=\"450\" "
               "slottingstartz=\"0\" slottingendx=\"800\" slottingendy=\"450\" "
               "slottingendz=\"0\" slottingwidth=\"-6\" slottingdepth=\"8\" "
               "drilldirection=\"(0,0,1)\" positionside=\"0\"/></slottings>")},
    };
    for (const auto& row : table) expect_same_both_ways(row.list, row.why);
}

}  // namespace
}  // namespace dravel
