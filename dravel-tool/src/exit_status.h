#pragma once

// Every exit status of dravel-tool, in one place; scripts read them.
//
//   0  done: every file converted; check: nothing needs a look; diff:
//      nothing changed
//   1  convert, back, batch, a drop, watch: a file or job failed, or the
//      folder cannot be watched (warnings alone are no failure); check: an
//      error or a warning needs a look; diff: something changed
//   2  a usage error, whatever the command; check and diff: a file could not
//      be read or converted, or their report could not be written
//
// check and diff give 2 where the others give 1 because their 1 is an
// answer ("needs a look", "changed"): a file nobody could look at, or a
// report nobody could read, must not pass for one. That includes an output
// refused for being an input: the report would have replaced it.

#include "base/result.h"
#include "front_end/console.h"

namespace dravel::tool::exit_status {

inline constexpr int done = status_ok;
inline constexpr int failed = status_failed;
inline constexpr int needs_look = 1;  // check
inline constexpr int changed = 1;     // diff
inline constexpr int usage = 2;
inline constexpr int not_checked = 2;  // check and diff: no answer

// The status of a command that ends on `kind`, for the commands whose 1 is
// a failure.
constexpr int of_failure(ErrorKind kind) { return kind == ErrorKind::usage ? usage : failed; }

}  // namespace dravel::tool::exit_status
