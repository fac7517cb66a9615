/*
 * Collects text in blocks, filling the last to its capacity before opening another, so that
 * joining them in order gives the whole text.
 */
#include "util/text_builder.h"

#include <algorithm>
#include <new>
#include <utility>

namespace dravel {

TextBuilder::TextBuilder(std::size_t expected_size) {
    blocks_.emplace_back();
    // Only a speed-up: without the address space the text grows in blocks.
    try {
        blocks_.back().reserve(expected_size);
    } catch (const std::bad_alloc&) {
    }
}

void TextBuilder::append(std::string_view text) {
    size_ += text.size();
    while (true) {
        std::string& block = blocks_.back();
        // Staying within the capacity keeps a block from reallocating; after a failed reservation
        // the first block just fills early.
        const std::size_t taken = std::min(text.size(), block.capacity() - block.size());
        block.append(text.data(), taken);
        text.remove_prefix(taken);
        if (text.empty()) return;
        blocks_.emplace_back().reserve(block_size);
    }
}

std::string TextBuilder::take() {
    std::string joined;
    if (blocks_.size() == 1) {
        joined = std::move(blocks_.front());
    } else {
        joined.reserve(size_);
        for (std::string& block : blocks_) {
            joined += block;
            // The swap frees the block's memory at once, which clear() need not do.
            std::string().swap(block);
        }
    }
    // append() writes to blocks_.back(), so one block must remain.
    blocks_.assign(1, std::string());
    size_ = 0;
    return joined;
}

}  // namespace dravel
