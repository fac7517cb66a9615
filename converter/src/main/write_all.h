#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace dravel::platform {

// Repeats single writes until every unit is written. `write_some` writes a
// prefix of what it is given and returns how many units it took; it retries
// interrupted calls itself. A write that takes nothing would loop forever.
template <class Unit, class WriteSome>
std::optional<std::string> write_all(std::basic_string_view<Unit> units, WriteSome write_some) {
    while (!units.empty()) {
        Result<std::size_t> written = write_some(units);
        if (!written) return written.error();
        if (written.value() == 0) return "failed to write whole buffer";
        units.remove_prefix(written.value());
    }
    return std::nullopt;
}

}  // namespace dravel::platform
