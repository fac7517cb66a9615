#pragma once

// Every exit status of dravel, in one place; scripts have read them for years.
//
//   0  the document written
//   1  any failure, whatever its kind: a usage error and memory running out
//      included
//
// A signal ends the program as the signal would, after the temporary file
// is removed.

#include "base/result.h"
#include "front_end/console.h"

namespace dravel::exit_status {

inline constexpr int written = status_ok;
inline constexpr int failed = status_failed;

// The status of a run that ends on `kind`.
constexpr int of_failure(ErrorKind /*kind*/) { return failed; }

}  // namespace dravel::exit_status
