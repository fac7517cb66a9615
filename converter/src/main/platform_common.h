#pragma once

// The parts of the operating-system services that both platforms share; each
// platform supplies its single-call primitive.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/output_path.h"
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

// What making one folder came to: it is there now (made or found), its
// parent is missing, or another failure with its description.
struct FolderAttempt {
    enum Outcome { ready, parent_missing, failed } outcome;
    std::string error;
};

// Makes a folder and every missing ancestor: climbs until a folder can be made
// or already exists, then makes the missing ones on the way back down.
template <class MakeFolder>
std::optional<std::string> make_folder_chain(const std::string& path, PathStyle style,
                                             MakeFolder make_folder) {
    std::vector<std::string> missing;
    std::string current = path;
    for (;;) {
        FolderAttempt attempt = make_folder(current);
        if (attempt.outcome == FolderAttempt::ready) break;
        std::string parent = parent_folder(current, style);
        if (attempt.outcome == FolderAttempt::failed || parent.empty() || parent == current) {
            return std::move(attempt.error);
        }
        missing.push_back(std::move(current));
        current = std::move(parent);
    }
    // The outermost missing folder first.
    for (std::size_t k = missing.size(); k-- > 0;) {
        FolderAttempt attempt = make_folder(missing[k]);
        if (attempt.outcome != FolderAttempt::ready) return std::move(attempt.error);
    }
    return std::nullopt;
}

}  // namespace dravel::platform
