/*
 * Checks how output paths, report paths and parent folders are derived from a given path as text.
 * Each call is told the path style, so Windows and POSIX rules are both tested on whatever system
 * runs the tests. The tables share PathCase, while each test applies its own function to the rows.
 */
#include "front_end/output_path.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dravel {
namespace {

constexpr PathStyle posix = PathStyle::posix;
constexpr PathStyle windows = PathStyle::windows;

// For path_in_folder the input is the folder; for the other functions it is the whole path.
struct PathCase {
    PathStyle style;
    std::string_view input;
    std::string_view expected;
};

// Taking the array by reference keeps its length, which the range-based loop needs; a pointer
// would lose it.
template <std::size_t n>
void expect_default_paths(const PathCase (&cases)[n]) {
    for (const PathCase& c : cases) {
        EXPECT_EQ(default_output_path(c.input, c.style), c.expected) << c.input;
    }
}

TEST(DefaultOutputPath, ReplacesTheExtensionOfTheLastPlainName) {
    // The last dot of the last name starts the extension, unless it is the name's first character.
    // So "..." loses its third dot as an empty extension, and ".." plus ".Sontrak.xml" gives
    // "...Sontrak.xml". In POSIX style "jobs.d\plates" is a single name whose extension is
    // ".d\plates", which leaves "jobs".
    const PathCase cases[] = {
        {windows, R"(D:\jobs\a.xml)", R"(D:\jobs\a.Sontrak.xml)"},
        {posix, "a.b.xml", "a.b.Sontrak.xml"},
        {posix, "plates", "plates.Sontrak.xml"},
        {posix, ".xml", ".xml.Sontrak.xml"},  // a leading dot starts no extension
        {posix, "a.", "a.Sontrak.xml"},       // an empty extension is still one
        {posix, "...", "...Sontrak.xml"},
        {posix, "jobs.v2/plates", "jobs.v2/plates.Sontrak.xml"},  // dots of folders stay
        {posix, "/abs/a.xml", "/abs/a.Sontrak.xml"},
        {posix, "jobs/a.xml/", "jobs/a.Sontrak.xml"},  // trailing separators are ignored
        {posix, "jobs//a.xml//", "jobs//a.Sontrak.xml"},
        {posix, "./a.xml", "./a.Sontrak.xml"},
        {posix, "中文/板件.xml", "中文/板件.Sontrak.xml"},
        // Only Windows separates with a backslash.
        {posix, R"(jobs\a.xml)", R"(jobs\a.Sontrak.xml)"},
        {posix, R"(jobs.d\plates)", R"(jobs.Sontrak.xml)"},
        {windows, R"(jobs.d\plates)", R"(jobs.d\plates.Sontrak.xml)"},
        {windows, "jobs.d/plates", "jobs.d/plates.Sontrak.xml"},
        {windows, R"(D:a.xml)", R"(D:a.Sontrak.xml)"},
        {windows, R"(D:\a.xml\)", R"(D:\a.Sontrak.xml)"},
        {windows, R"(\\server\share\a.xml)", R"(\\server\share\a.Sontrak.xml)"},
        {windows, R"(\\?\D:\jobs\a.xml)", R"(\\?\D:\jobs\a.Sontrak.xml)"},
        {windows, R"(\\?\UNC\server\share\a.xml)", R"(\\?\UNC\server\share\a.Sontrak.xml)"},
    };
    expect_default_paths(cases);
}

// "jobs\a.xml\." opens jobs\a.xml on Windows; kept unchanged, it would have
// the input overwritten by its own conversion.
TEST(DefaultOutputPath, SkipsTrailingDotComponentsLikeSeparators) {
    // Only dot components at the end are dropped; the one inside "jobs/./a.xml" stays as written.
    const PathCase cases[] = {
        {windows, R"(jobs\a.xml\.)", R"(jobs\a.Sontrak.xml)"},
        {windows, R"(jobs\a.xml\.\.\)", R"(jobs\a.Sontrak.xml)"},
        {windows, R"(jobs/a.xml/./)", R"(jobs/a.Sontrak.xml)"},
        {posix, "jobs/a.xml/.", "jobs/a.Sontrak.xml"},
        {posix, "jobs/./a.xml", "jobs/./a.Sontrak.xml"},
    };
    expect_default_paths(cases);
}

// Reading such a path fails before the output path matters.
TEST(DefaultOutputPath, KeepsRootsDrivesAndParentReferencesUnchanged) {
    // None of these ends in a plain name that could take an extension. A drive or a share belongs
    // to the root, so "share" in "\\server\share" is not treated as a file name. A caller gets its
    // input back and cannot count on a different path.
    const PathCase cases[] = {
        {posix, "", ""},
        {posix, "/", "/"},
        {posix, "//", "//"},
        {posix, ".", "."},
        {posix, "./", "./"},
        {posix, "..", ".."},
        {posix, "jobs/..", "jobs/.."},
        {posix, "jobs/../", "jobs/../"},
        {posix, "/.", "/."},
        {windows, "D:", "D:"},
        {windows, R"(D:\)", R"(D:\)"},
        {windows, "D:/", "D:/"},
        {windows, R"(D:\\)", R"(D:\\)"},
        {windows, R"(D:.)", R"(D:.)"},
        {windows, R"(D:..)", R"(D:..)"},
        {windows, R"(D:\jobs\..)", R"(D:\jobs\..)"},
        {windows, R"(\)", R"(\)"},
        {windows, R"(\\server\share)", R"(\\server\share)"},
        {windows, R"(\\server\share\)", R"(\\server\share\)"},
        {windows, "//server/share/", "//server/share/"},
        {windows, R"(\\server)", R"(\\server)"},
        {windows, R"(\\?\D:\)", R"(\\?\D:\)"},
        {windows, R"(\\?\UNC\server\share)", R"(\\?\UNC\server\share)"},
        {windows, R"(\\.\pipe\)", R"(\\.\pipe\)"},
    };
    expect_default_paths(cases);
}

// The extension is passed without its dot. Only the last one is replaced, so "a.Sontrak.xml" keeps
// its "Sontrak".
TEST(PathWithExtension, FollowsTheSameRuleWithAnyExtension) {
    EXPECT_EQ(path_with_extension("jobs/a.Sontrak.xml", posix, "html"), "jobs/a.Sontrak.html");
    EXPECT_EQ(path_with_extension(".xml", posix, "html"), ".xml.html");
    EXPECT_EQ(path_with_extension(R"(D:\jobs\a.xml\)", windows, "html"), R"(D:\jobs\a.html)");
}

// The whole ".Sontrak.xml" is replaced at once; the plain rule would turn "a.SONTRAK.XML" into
// "a.SONTRAK.Mirelda.xml". With ".bak" behind it the suffix is no longer at the end, so only
// ".bak" goes.
TEST(ReverseOutputPath, TurnsASontrakNameIntoAMireldaName) {
    const PathCase cases[] = {
        {posix, "jobs/a.Sontrak.xml", "jobs/a.Mirelda.xml"},
        {posix, "a.SONTRAK.XML", "a.Mirelda.xml"},  // any case
        {posix, "a.xml", "a.Mirelda.xml"},
        {posix, "a.sontrak.xml.bak", "a.sontrak.xml.Mirelda.xml"},
        // Nothing before the suffix: the plain rule, never a bare ".Mirelda.xml".
        {posix, "jobs/.Sontrak.xml", "jobs/.Sontrak.Mirelda.xml"},
        {windows, R"(D:\jobs\a.Sontrak.xml)", R"(D:\jobs\a.Mirelda.xml)"},
        {windows, R"(jobs\a.Sontrak.xml\)", R"(jobs\a.Mirelda.xml)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reverse_output_path(c.input, c.style), c.expected) << c.input;
    }
}

TEST(PathInFolder, PutsOneSeparatorBetweenFolderAndName) {
    // A separator already there is kept, and a missing one follows the style. An empty folder and
    // a bare "D:" get none: "/a.xml" would point to the root, and "D:\a.xml" to the drive's root
    // instead of its current folder.
    const PathCase cases[] = {
        {posix, "out", "out/a.xml"},    {posix, "out/", "out/a.xml"},
        {posix, "", "a.xml"},           {windows, R"(D:\out)", R"(D:\out\a.xml)"},
        {windows, "out/", "out/a.xml"}, {windows, "D:", "D:a.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_in_folder(c.input, "a.xml", c.style), c.expected) << c.input;
    }
}

TEST(ParentFolder, IsThePathUpToTheLastComponent) {
    // Separators before the last component are dropped, even doubled ones, unless they belong to
    // the root: "new//out.xml" gives "new", but "/out.xml" gives "/". A trailing separator does
    // not count as a component, so "new/sub/" gives "new". An empty result can mean a bare name or
    // a path that is itself a root.
    const PathCase cases[] = {
        {posix, "out.xml", ""},
        {posix, "new/sub/out.xml", "new/sub"},
        {posix, "new//out.xml", "new"},
        {posix, "new/sub/", "new"},
        {posix, "/out.xml", "/"},
        {posix, "/", ""},
        {posix, R"(new\out.xml)", ""},
        {windows, R"(new\sub\out.xml)", R"(new\sub)"},
        {windows, "new/out.xml", "new"},
        {windows, R"(D:\out.xml)", R"(D:\)"},
        {windows, R"(D:out.xml)", "D:"},
        {windows, R"(D:\)", ""},
        {windows, R"(\\server\share\out.xml)", R"(\\server\share\)"},
        {windows, R"(\\server\share)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parent_folder(c.input, c.style), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace dravel
