#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace dravel::tool {

// Each gives the exit status.
int run_tool(const std::vector<std::string>& arguments);
int run_convert(const Command& command);  // convert and back
int run_check(const Command& command);
int run_batch(const Command& command);

// A line to standard error, where every message goes.
void tell(std::string line);
// Text to standard output; false (after a message) when it could not be written.
bool print(const std::string& text);

// Exit statuses.
inline constexpr int status_ok = 0;
inline constexpr int status_failed = 1;
inline constexpr int status_usage = 2;

}  // namespace dravel::tool
