#pragma once

// What the three programs say and how they end: every message is one line on
// standard error, standard output carries only a document or a report. Each
// program states its own exit statuses in one place; these two mean the same
// in all of them.

#include <string>
#include <string_view>

namespace dravel {

inline constexpr int status_ok = 0;
inline constexpr int status_failed = 1;

// A line to standard error.
void tell(std::string line);

// The line, then the status to end with.
int end_with(std::string line, int status);

// Text to standard output; false (after a message) when it could not be written.
bool print(std::string_view text);

}  // namespace dravel
