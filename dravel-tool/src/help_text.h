#pragma once

#include <optional>
#include <string>

#include "tool/command_line.h"

namespace dravel::tool {

// The help of the whole program, or of one subcommand; ends with a line feed.
std::string help_text(std::optional<Subcommand> topic);

}  // namespace dravel::tool
