#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dravel {

// Everything after the arguments are known: reads, converts, writes and
// reports. Gives the exit status.
int run_front_end(const std::vector<std::string>& arguments);

// Reports an argument that is not Unicode text (`position` counts from 1 after
// the program name). Gives the exit status.
int reject_argument(std::size_t position);

}  // namespace dravel
