/*
 * Checks how the platform layer reads files, whole or only their end, and how it dates them. The
 * read tests put a known byte pattern into a temporary file or a pipe, read it back and compare.
 * The failure cases pin the exact error text for a missing file, and the time test holds a file's
 * stamp against the same clock read just after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "front_end/platform.h"

namespace dravel::platform {
namespace {

// Bytes that differ from one position to the next, so that a part read to
// the wrong place, twice or not at all shows.
std::string numbered_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // 131 is odd, so i * 131 takes 256 different byte values before it repeats, and i / 251 shifts
    // the next round: position 0 gives 0, position 256 gives 1.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

std::string written_file(const std::string& name, const std::string& bytes) {
    std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    EXPECT_EQ(std::fclose(file), 0);
    return path;
}

TEST(ReadFile, GivesEveryByteOfFilesSmallAndLargeEnoughToBeReadInParts) {
    // The large sizes are read in parts at once where there is more than one
    // core; an odd size leaves the last part longer than the others.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000},
                                   (std::size_t{64} << 20) + 3, (std::size_t{97} << 20) + 1}) {
        const std::string bytes = numbered_bytes(size);
        const std::string path = written_file("read_file_" + std::to_string(size), bytes);
        const auto read = read_file(path);
        ASSERT_TRUE(read.ok()) << read.error();
        // Compared as a bool, so that a mismatch prints the size and not two texts of up to 97
        // MiB.
        EXPECT_TRUE(read.value().view() == bytes) << size;
        std::remove(path.c_str());
    }
}

TEST(ReadFile, GivesWhatAPipeCarriesUntilItsWriterCloses) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = numbered_bytes(300000);
    // A pipe holds a limited amount, so a second thread writes while this one reads; on one thread
    // the write could block for good. Closing the write end lets the reader see the end.
    std::thread writer([&] {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(ends[1], bytes.data() + written, bytes.size() - written);
            if (count <= 0) break;
            written += static_cast<std::size_t>(count);
        }
        ::close(ends[1]);
    });
    const auto read = read_file("/dev/fd/" + std::to_string(ends[0]));
    writer.join();
    ::close(ends[0]);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read.value().view() == bytes);
}

TEST(ReadFile, NamesTheSystemsReasonForAMissingFile) {
    const auto read = read_file(::testing::TempDir() + "no_such_file_here");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "No such file or directory (os error 2)");
}

TEST(ReadFileEnd, GivesTheLastBytesOrTheWholeOfAShorterFile) {
    const std::string bytes = numbered_bytes(10000);
    const std::string path = written_file("read_file_end", bytes);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{4096},
                                    std::size_t{10000}, std::size_t{20000}}) {
        const auto end = read_file_end(path, count);
        ASSERT_TRUE(end.ok()) << end.error();
        // 4096 of 10000 bytes start at position 5904; a count of 20000 is cut to 10000 and starts
        // at 0.
        EXPECT_EQ(end.value(), bytes.substr(bytes.size() - std::min(count, bytes.size()))) << count;
    }
    std::remove(path.c_str());
    EXPECT_EQ(read_file_end(path, 10).error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(read_file_end(::testing::TempDir(), 10).ok());
}

TEST(FileTime, AFileJustWrittenIsDatedNowOnTheSameClock) {
    const std::string path = written_file("file_time_now", "x");
    const auto stamp = stamp_file(path);
    ASSERT_TRUE(stamp.has_value());
    const std::int64_t now = file_time_now();
    // The stamp may lie up to one second ahead of the clock and up to ten behind.
    EXPECT_LE(stamp->modified, now + file_time_second());
    EXPECT_GE(stamp->modified, now - 10 * file_time_second());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace dravel::platform
