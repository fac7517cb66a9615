#include "util/text_builder.h"

#include <algorithm>
#include <utility>

namespace dravel {

void TextBuilder::append(std::string_view text) {
    size_ += text.size();
    while (!text.empty()) {
        if (blocks_.empty() || blocks_.back().size() == block_size) {
            blocks_.emplace_back().reserve(block_size);
        }
        std::string& block = blocks_.back();
        const std::size_t taken = std::min(text.size(), block_size - block.size());
        block.append(text.data(), taken);
        text.remove_prefix(taken);
    }
}

std::string TextBuilder::take() {
    std::string joined;
    joined.reserve(size_);
    for (std::string& block : blocks_) {
        joined += block;
        // Each block goes as soon as it is copied.
        std::string().swap(block);
    }
    blocks_.clear();
    size_ = 0;
    return joined;
}

}  // namespace dravel
