#pragma once

// Every exit status of sontrak-view, in one place; scripts read them.
//
//   0  the page written (or the version printed)
//   1  any other failure: a file that cannot be read or written, a job that
//      does not convert, memory running out
//   2  a command line it cannot follow, as in dravel-tool: no arguments, or
//      a page name that does not end in .html or .htm

#include "base/result.h"
#include "front_end/console.h"

namespace dravel::view::exit_status {

inline constexpr int written = status_ok;
inline constexpr int failed = status_failed;
inline constexpr int usage = 2;

// The status of a run that ends on `kind`.
constexpr int of_failure(ErrorKind kind) { return kind == ErrorKind::usage ? usage : failed; }

}  // namespace dravel::view::exit_status
