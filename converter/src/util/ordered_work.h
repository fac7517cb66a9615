#pragma once

// Work items done on several threads but taken up strictly in order: the
// conversion's panels are independent, yet the document, the log and the
// warnings must come out exactly as one thread would write them.

#include <cstddef>
#include <functional>

#include "base/result.h"

namespace dravel {

// The number of threads to use for `requested` (0 means one per processor
// core), never more than there are items and never fewer than one.
unsigned worker_count(unsigned requested, std::size_t items);

// Items are done by `produce(item, slot)` on `threads` threads, the calling
// thread among them (it produces while the next item to consume is not
// ready), and handed to `consume(item, slot)` on the calling thread in the
// order 0, 1, 2, ... . An item is produced into one of `slots` buffers (slot = item % slots)
// which stays its own until it has been consumed, so at most `slots` items
// are ever held; the caller keeps the buffers. An error from `consume` stops
// the work: the items not yet consumed are abandoned. With one thread nothing is
// started and each item is produced and consumed in turn.
//
// Both functions may run at the same time on different slots; `produce` runs
// on several threads at once. An exception from `produce` stops the work and
// is rethrown here, after every thread has ended. Gives the error that
// stopped the work, if any.
Result<void> run_in_order(
    std::size_t items, unsigned threads, std::size_t slots,
    const std::function<void(std::size_t item, std::size_t slot)>& produce,
    const std::function<Result<void>(std::size_t item, std::size_t slot)>& consume);

}  // namespace dravel
