#pragma once

#include <string>
#include <vector>

namespace dravel {

// Everything after the arguments are known: reads, converts, writes and
// reports. Gives the exit status.
int run_front_end(const std::vector<std::string>& arguments);

}  // namespace dravel
