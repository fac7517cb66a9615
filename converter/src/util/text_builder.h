#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Collects a long text (a whole output document) in blocks of fixed size and
// joins them once at the end. A single growing string would hold the old and
// the doubled buffer at once while it grows, and a list of small texts wastes
// the slack of each; blocks do neither. Joining after the input's parsed tree
// is released keeps the two from taking memory at the same time.
class TextBuilder {
public:
    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }

    // The whole text; the builder is empty afterwards.
    std::string take();

private:
    static constexpr std::size_t block_size = std::size_t{1} << 20;
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
};

}  // namespace dravel
