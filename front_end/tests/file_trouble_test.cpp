/*
 * Checks what an operator is told when a path cannot be read, replaced or used as a folder. The
 * first test hands made-up PathFacts to trouble_reason, so those cases need no real file. The
 * second gives system error texts to failure_reason and io_failure, and the third checks the
 * finished message, in which action, path, reason and system text are joined. An empty expected
 * reason means there is nothing to add and the system's text stands alone.
 */
#include "front_end/file_trouble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

namespace dravel {
namespace {

using platform::PathFacts;

// "Is a folder, not a file": expected for reading and for replacing, since both need a file at the
// path.
constexpr std::string_view is_folder = "是文件夹，不是文件";
// "Is a file, not a folder": expected only where the path is used as a folder.
constexpr std::string_view is_file = "是文件，不是文件夹";
constexpr std::string_view read_only = "文件只读";
// "The file is in use by another program, close it and try again." It asks for an action, so it
// must give way to any reason that closing programs would not cure.
constexpr std::string_view in_use = "文件正被其他程序使用，请关闭后重试";
// "Not enough disk space": expected only from the system's code, as none of the PathFacts cases
// lead to it.
constexpr std::string_view disk_full = "磁盘空间不足";
// "The disk is read-only": reached in two ways, from the on_read_only_disk fact and from the code
// EROFS.
constexpr std::string_view read_only_disk = "磁盘只读";
constexpr std::string_view read_only_folder = "文件夹只读";

// Sets nothing but exists, so each case adds just the facts it is about and the rest keep their
// defaults.
PathFacts file() {
    PathFacts facts;
    facts.exists = true;
    return facts;
}

// Starts from file() because a folder exists too; is_directory alone tells the two apart.
PathFacts folder() {
    PathFacts facts = file();
    facts.is_directory = true;
    return facts;
}

// Where several facts hold at once, the cases fix which one is named for replacing: a folder in
// the file's place comes first, then the read-only disk, and a read-only file comes before a
// program that holds it.
TEST(TroubleReason, NamesWhatTheOperatorCanActOnForEachUse) {
    PathFacts read_only_file = file();
    read_only_file.read_only = true;
    // Both flags are set because each use looks at its own: reading at held_against_reading,
    // replacing at held_against_replacing. With only one set, one of the two exclusive cases would
    // expect no reason.
    PathFacts held_exclusively = file();
    held_exclusively.held_against_reading = true;
    held_exclusively.held_against_replacing = true;
    // What an editor or a spreadsheet does: others may read, not replace.
    PathFacts held_for_writing = file();
    held_for_writing.held_against_replacing = true;
    // Two causes at once, to show which one wins: the copy keeps read_only and adds the holder.
    PathFacts read_only_and_held = read_only_file;
    read_only_and_held.held_against_replacing = true;
    // Does not start from file(), so exists stays unset: a read-only folder has to be named even
    // when the output is not there yet.
    PathFacts new_file_in_read_only_folder;
    new_file_in_read_only_folder.folder_read_only = true;
    PathFacts file_in_read_only_folder = file();
    file_in_read_only_folder.folder_read_only = true;
    PathFacts new_file_on_read_only_disk;
    new_file_on_read_only_disk.on_read_only_disk = true;
    // What a read-only mount shows: every file and folder on it is read-only too.
    PathFacts held_file_on_read_only_disk = read_only_and_held;
    held_file_on_read_only_disk.on_read_only_disk = true;
    held_file_on_read_only_disk.folder_read_only = true;
    // Here the disk loses: the path would be wrong on a writable disk as well, so the folder is
    // what gets named.
    PathFacts folder_on_read_only_disk = folder();
    folder_on_read_only_disk.on_read_only_disk = true;

    // Each row is one call of trouble_reason; why is printed when the row fails.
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
        {"a new file in a read-only folder", new_file_in_read_only_folder, PathUse::replace,
         read_only_folder},
        {"a file to replace in a read-only folder", file_in_read_only_folder, PathUse::replace,
         read_only_folder},
        {"a new file on a read-only disk", new_file_on_read_only_disk, PathUse::replace,
         read_only_disk},
        {"the disk before the file, the folder and the holder", held_file_on_read_only_disk,
         PathUse::replace, read_only_disk},
        {"a folder as the output, even on a read-only disk", folder_on_read_only_disk,
         PathUse::replace, is_folder},
        {"a read-only disk does not keep a file from being read", held_file_on_read_only_disk,
         PathUse::read, ""},
        {"a read-only folder does not keep it from being listed", file_in_read_only_folder,
         PathUse::folder, is_file},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every row that fails.
    for (const auto& c : cases) EXPECT_EQ(trouble_reason(c.facts, c.use), c.expected) << c.why;
}

// The system's code names the cause before anything the path shows: once
// the unfinished file is gone, a full disk has room again. The same code is
// the cause a failure carries, for a program to act on without its text.
TEST(FailureReason, TellsAFullAndARead_onlyDiskByTheSystemsCode) {
    // Puts the code at the very end, as in "No space left on device (os error 28)" on Linux. The
    // description and the number are taken from the running system because both can differ between
    // platforms.
    const auto text = [](int code) {
        return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
    };
    // Reason and cause are expected separately because they can differ: EACCES and ENOENT give no
    // reason here, yet a program still gets access_denied or not_found. In the last three rows the
    // text does not end in a readable code, so the cause falls back to other.
    const struct {
        const char* why;
        std::string system_text;
        PathUse use;
        std::string_view expected;
        IoCause cause;
    } cases[] = {
        {"no space left", text(ENOSPC), PathUse::replace, disk_full, IoCause::disk_full},
        {"quota used up", text(EDQUOT), PathUse::replace, disk_full, IoCause::disk_full},
        {"read-only file system", text(EROFS), PathUse::replace, read_only_disk,
         IoCause::read_only},
        {"a folder on a read-only file system", text(EROFS), PathUse::folder, read_only_disk,
         IoCause::read_only},
        {"any other code: what the path shows, here nothing", text(EACCES), PathUse::replace, "",
         IoCause::access_denied},
        {"not there", text(ENOENT), PathUse::read, "", IoCause::not_found},
        {"a code without a cause of its own", text(EIO), PathUse::read, "", IoCause::other},
        {"a write that took nothing", "failed to write whole buffer", PathUse::replace, "",
         IoCause::other},
        {"a code that is not the description's end", text(ENOSPC) + " and more", PathUse::replace,
         "", IoCause::other},
        {"a code that is not a number", "No space left on device (os error 2x8)", PathUse::replace,
         "", IoCause::other},
    };
    // A path that shows nothing of its own, so only the code can speak.
    const std::string nowhere = "/nonexistent folder of a test/out.xml";
    for (const auto& c : cases) {
        EXPECT_EQ(failure_reason(nowhere, c.use, c.system_text), c.expected) << c.why;
        // io_failure gets no path, so its cause rests on the text alone.
        const IoFailure failure = io_failure(c.system_text);
        EXPECT_EQ(failure.cause, c.cause) << c.why;
        // The text must come back unchanged, even where no code could be read from it.
        EXPECT_EQ(failure.system_text, c.system_text) << c.why;
    }
}

// The parts are joined as action, space, path, then ": " before the reason and ": " before the
// system's text.
TEST(FailureMessage, PutsTheReasonBetweenThePathAndTheSystemsText) {
    const std::string full =
        std::string(std::strerror(ENOSPC)) + " (os error " + std::to_string(ENOSPC) + ")";
    EXPECT_EQ(failure_message("无法移动到", "/nonexistent folder of a test/a.xml", PathUse::replace,
                              full),
              "无法移动到 /nonexistent folder of a test/a.xml: 磁盘空间不足: " + full);
    // Without a code and with nothing at the path, the reason is empty. Its separator must go with
    // it, or the message would hold ": : ".
    EXPECT_EQ(failure_message("无法移动到", "/nonexistent folder of a test/a.xml", PathUse::replace,
                              "failed to write whole buffer"),
              "无法移动到 /nonexistent folder of a test/a.xml: failed to write whole buffer");

    // The same text as a failure that carries its kind and cause.
    const Error failure =
        file_failure("无法移动到", "/nonexistent folder of a test/a.xml", PathUse::replace, full);
    EXPECT_EQ(failure.text,
              "无法移动到 /nonexistent folder of a test/a.xml: 磁盘空间不足: " + full);
    EXPECT_EQ(failure.kind, ErrorKind::input_output);
    // The error's cause is a variant; get_if gives null when it holds something other than an
    // IoFailure.
    const auto* cause = std::get_if<IoFailure>(&failure.cause);
    // ASSERT ends the test here, because the next lines dereference the pointer.
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->cause, IoCause::disk_full);
    // The cause keeps the bare system text, without the action, path and reason that failure.text
    // puts before it.
    EXPECT_EQ(cause->system_text, full);
}

}  // namespace
}  // namespace dravel
