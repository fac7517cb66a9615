#pragma once

// The one updating progress line of an interactive console.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace dravel::tool {

class ProgressLine {
public:
    // Shows nothing unless standard error is an interactive console and `wanted`.
    explicit ProgressLine(bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // "[1234/5000] 左侧板" in place of the line before.
    void show(std::uint64_t number, std::uint64_t total, std::string_view name);
    // Leaves the console line empty for the next message.
    void clear();

private:
    bool active_ = false;
    std::size_t columns_ = 0;  // of the line now shown
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace dravel::tool
