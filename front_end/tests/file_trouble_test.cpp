#include "front_end/file_trouble.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dravel {
namespace {

using platform::PathFacts;

constexpr std::string_view is_folder = "是文件夹，不是文件";
constexpr std::string_view is_file = "是文件，不是文件夹";
constexpr std::string_view read_only = "文件只读";
constexpr std::string_view in_use = "文件正被其他程序使用，请关闭后重试";

PathFacts file() {
    PathFacts facts;
    facts.exists = true;
    return facts;
}

PathFacts folder() {
    PathFacts facts = file();
    facts.is_directory = true;
    return facts;
}

TEST(TroubleReason, NamesWhatTheOperatorCanActOnForEachUse) {
    PathFacts read_only_file = file();
    read_only_file.read_only = true;
    PathFacts held_exclusively = file();
    held_exclusively.held_against_reading = true;
    held_exclusively.held_against_replacing = true;
    // What an editor or a spreadsheet does: others may read, not replace.
    PathFacts held_for_writing = file();
    held_for_writing.held_against_replacing = true;
    PathFacts read_only_and_held = read_only_file;
    read_only_and_held.held_against_replacing = true;

    const struct {
        const char* why;
        PathFacts facts;
        PathUse use;
        std::string_view expected;
    } cases[] = {
        {"nothing there: the system's text says so", {}, PathUse::read, ""},
        {"nothing there, for a folder", {}, PathUse::folder, ""},
        {"nothing there, to be written", {}, PathUse::replace, ""},
        {"a plain file to read", file(), PathUse::read, ""},
        {"a folder given as the input", folder(), PathUse::read, is_folder},
        {"a file given as the folder", file(), PathUse::folder, is_file},
        {"a folder where a folder belongs", folder(), PathUse::folder, ""},
        {"a folder as the output", folder(), PathUse::replace, is_folder},
        {"a plain file to replace", file(), PathUse::replace, ""},
        {"a read-only output", read_only_file, PathUse::replace, read_only},
        {"a read-only input is read as ever", read_only_file, PathUse::read, ""},
        {"an input held exclusively", held_exclusively, PathUse::read, in_use},
        {"an output held exclusively", held_exclusively, PathUse::replace, in_use},
        {"an input that others may still read", held_for_writing, PathUse::read, ""},
        {"an output that others may read, not replace", held_for_writing, PathUse::replace, in_use},
        {"read-only first: closing programs would not help", read_only_and_held, PathUse::replace,
         read_only},
    };
    for (const auto& c : cases) EXPECT_EQ(trouble_reason(c.facts, c.use), c.expected) << c.why;
}

}  // namespace
}  // namespace dravel
