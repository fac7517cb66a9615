#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "front_end/platform.h"

namespace dravel::platform {
namespace {

std::string numbered_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

std::string fresh_folder(const std::string& name) {
    std::string folder = ::testing::TempDir() + name + "_XXXXXX";
    EXPECT_NE(::mkdtemp(folder.data()), nullptr);
    return folder;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    }
    if (listing) ::closedir(listing);
    return names;
}

std::string content_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Writes `bytes` in pieces of the sizes given, over and over, the way a
// document comes: pieces that fall on no block boundary.
Result<void> write_in_pieces(StagedFile& file, std::string_view bytes,
                             const std::vector<std::size_t>& sizes) {
    for (std::size_t k = 0; !bytes.empty(); ++k) {
        const std::string_view piece = bytes.substr(0, sizes[k % sizes.size()]);
        if (auto written = file.write(piece); !written) return written;
        bytes.remove_prefix(piece.size());
    }
    return success();
}

TEST(StagedFile, LargeDocumentsArriveWholeWhateverTheirPieces) {
    // Past the size from which the rest goes through a writing thread, with
    // pieces that straddle its blocks and an end that is no whole block.
    const std::string bytes = numbered_bytes((std::size_t{21} << 20) + 4097);
    for (const auto& sizes : std::vector<std::vector<std::size_t>>{
             {1 << 20}, {(1 << 20) - 3, 17, 5 << 20}, {bytes.size()}}) {
        const std::string folder = fresh_folder("staged_large");
        const std::string target = folder + "/out.xml";
        Result<StagedFile> file = StagedFile::create(target);
        ASSERT_TRUE(file.ok()) << file.error();
        ASSERT_TRUE(write_in_pieces(file.value(), bytes, sizes).ok());
        const auto committed = file.value().commit();
        ASSERT_TRUE(committed.ok()) << committed.error();
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.xml"});
        EXPECT_TRUE(content_of(target) == bytes) << sizes.front();
        std::remove(target.c_str());
        ::rmdir(folder.c_str());
    }
}

TEST(StagedFile, FailureWhileWritingLeavesTheOldFileAndNoTemporary) {
    // A file size limit met well past the size from which the writing thread
    // takes over: the failure is the one a write gives, and it comes back by
    // the next write or the commit.
    const std::string folder = fresh_folder("staged_limit");
    const std::string target = folder + "/out.xml";
    std::ofstream(target, std::ios::binary) << "old";
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = (std::size_t{13} << 20) + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    Result<StagedFile> file = StagedFile::create(target);
    ASSERT_TRUE(file.ok()) << file.error();
    const std::string bytes = numbered_bytes(std::size_t{40} << 20);
    Result<void> outcome = write_in_pieces(file.value(), bytes, {(1 << 20) - 5});
    if (outcome.ok()) outcome = file.value().commit();
    const Result<void> again = file.value().write("more");

    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous_handler);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "File too large (os error 27)");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), outcome.error());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.xml"});
    EXPECT_EQ(content_of(target), "old");
    std::remove(target.c_str());
    ::rmdir(folder.c_str());
}

}  // namespace
}  // namespace dravel::platform
