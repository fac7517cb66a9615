#include "tool/barcode_suggestions.h"

#include <gtest/gtest.h>

namespace dravel::tool {
namespace {

TEST(BarcodeSuggestions, EditDistanceCountsCharactersNotBytes) {
    const struct {
        std::string_view a, b;
        std::size_t distance;
    } cases[] = {
        {"CLEAN0005", "CLEAN0005", 0},
        {"CLEANOOO5", "CLEAN0005", 3},  // three letters O for digits 0
        {"CLEAN005", "CLEAN0005", 1},   // one left out
        {"CLAEN0005", "CLEAN0005", 2},  // two swapped
        {"侧板-7", "侧板-1", 1},        // one Chinese character is one
        {"", "AB", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a;
}

TEST(BarcodeSuggestions, NearestWithinTwoEditsAndOnlyTheNearest) {
    const std::vector<std::string> known = {"CLEAN0005", "CLEAN0006", "CLEAN0105", "B7",
                                            "CLEAN0005"};
    const struct {
        std::string_view asked;
        std::vector<std::string> nearest;
    } cases[] = {
        {"CLEANOOO5", {"CLEAN0005"}},  // letters O for zeros are the nearest of all
        {"XLEAN0005", {"CLEAN0005"}},  // one edit beats two (CLEAN0006, CLEAN0105)
        {"CLEAN0X07", {"CLEAN0005", "CLEAN0006", "CLEAN0105"}},  // two edits, all as near
        {"CLEANX0X7", {}},                                       // three edits: no guess
        {"B8", {"B7"}},
        {"ZZZ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_barcodes(c.asked, known), c.nearest) << c.asked;
    EXPECT_EQ(suggestion_lines({"CLEANOOO5", "ZZZ", "B8"}, known),
              (std::vector<std::string>{"CLEANOOO5: 是否是 CLEAN0005？", "B8: 是否是 B7？"}));
}

}  // namespace
}  // namespace dravel::tool
