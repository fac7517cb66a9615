#include <algorithm>
#include <cstring>

#include "front_end/platform.h"

namespace dravel::platform {

void FileBytes::reserve_more(std::size_t count) {
    if (count <= room()) return;
    // Doubling keeps a read of unknown length linear in its size.
    const std::size_t capacity = std::max(size_ + count, 2 * capacity_);
    // new char[] leaves the bytes as they are: untouched pages cost nothing.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

}  // namespace dravel::platform
