#pragma once

// Progress while a job converts: on an interactive console one line updated
// in place; into a file or a pipe, for a large job, a plain line at every
// tenth of it, so that a log read while the job runs shows how far it got.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace dravel::tool {

class ProgressLine {
public:
    // Shows nothing unless `wanted`.
    explicit ProgressLine(bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // "[1234/5000] 左侧板" in place of the line before.
    void show(std::uint64_t number, std::uint64_t total, std::string_view name);
    // Leaves the console line empty for the next message.
    void clear();

private:
    bool wanted_ = false;
    bool active_ = false;  // an interactive console
    std::uint64_t next_tenth_ = 1;
    std::size_t columns_ = 0;  // of the line now shown
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace dravel::tool
