#include "page_data.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "front_end/platform.h"

namespace dravel::view {
namespace {

// The members the script reads of what `pattern` names, its first group.
std::set<std::string> read_by_script(const std::string& script, const std::string& pattern) {
    std::set<std::string> keys;
    const std::regex member(pattern);
    for (auto it = std::sregex_iterator(script.begin(), script.end(), member);
         it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1].str());
    return keys;
}

template <std::size_t size>
std::set<std::string> written(const std::array<std::string_view, size>& keys) {
    return {keys.begin(), keys.end()};
}

// The script names a card `card`, its drawing `card.d`, a face `face` and
// the job's line `data`; whatever it reads of them, the program writes, and
// it reads everything the program writes.
TEST(PageData, TheScriptReadsExactlyTheMembersTheProgramWrites) {
    auto bytes = platform::read_file(VIEWER_PAGE_DIR "/page.js");
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const std::string script(bytes.value().view());
    EXPECT_EQ(read_by_script(script, R"(\bcard\.([a-z])\b)"), written(card_key::all));
    EXPECT_EQ(read_by_script(script, R"(\bcard\.d\.([a-z])\b)"), written(drawing_key::all));
    EXPECT_EQ(read_by_script(script, R"(\bface\.([a-z])\b)"), written(face_key::all));
    EXPECT_EQ(read_by_script(script, R"(\bdata\.([a-z]+)\b)"), written(job_key::all));
}

}  // namespace
}  // namespace dravel::view
