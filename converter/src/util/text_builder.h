#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// Collects a long text (a whole output document). It is written straight
// into one text reserved for the expected size, which costs only address
// space until it is written; what goes beyond that size is kept in further
// blocks and joined once at the end. A single text left to grow would hold
// its old and its doubled buffer at once, and copy itself each time.
class TextBuilder {
public:
    explicit TextBuilder(std::size_t expected_size);

    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }

    // The whole text; the builder is empty afterwards.
    std::string take();

private:
    // Large enough that the allocator maps each block on its own and gives
    // it back as soon as the join has copied it.
    static constexpr std::size_t block_size = std::size_t{64} << 20;
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
};

}  // namespace dravel
