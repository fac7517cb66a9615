#include "util/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace dravel {
namespace {

// The caller and the workers wake each other in batches, not for every
// item: a thread switch per item costs as much as a small panel.
class OrderedWork {
public:
    OrderedWork(std::size_t items, std::size_t slots,
                const std::function<void(std::size_t, std::size_t)>& produce)
        : items_(items),
          slots_(slots),
          batch_(std::max<std::size_t>(slots / 2, 1)),
          produce_(produce),
          ready_(slots, false) {}

    // One worker: takes the next item while its slot is free, until none is left.
    void work() {
        std::size_t item = 0;
        while (take_next(item)) {
            try {
                produce_(item, item % slots_);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
                stop_ = true;
                item_ready_.notify_all();
                slot_freed_.notify_all();
                return;
            }
            const std::lock_guard lock(mutex_);
            ready_[item % slots_] = true;
            if (caller_waiting_ && batch_ready()) item_ready_.notify_one();
        }
    }

    // Waits until `item`, the next to consume, is produced, producing the
    // next items itself while their slots are free, so that the calling
    // thread is one of the threads that produce rather than one more for the
    // cores to share; false when the work stopped first. An exception from
    // its own `produce` leaves here.
    bool wait_for(std::size_t item) {
        std::size_t own = 0;
        for (;;) {
            switch (caller_step(item, own)) {
                case CallerStep::consume: return true;
                case CallerStep::stop: return false;
                case CallerStep::produce: break;
            }
            produce_(own, own % slots_);
            const std::lock_guard lock(mutex_);
            ready_[own % slots_] = true;
        }
    }

    void release(std::size_t item) {
        const std::lock_guard lock(mutex_);
        ready_[item % slots_] = false;
        consumed_ = item + 1;
        if (waiting_workers_ > 0 && next_ + batch_ <= consumed_ + slots_) slot_freed_.notify_all();
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        slot_freed_.notify_all();
    }

    std::exception_ptr failure() const { return failure_; }

private:
    enum class CallerStep { consume, produce, stop };

    // What the caller does next while it waits for `item`: consume it, once
    // it is produced; produce `own`, when a slot is free for it; or stop.
    // It blocks only when every slot is taken or every item handed out.
    CallerStep caller_step(std::size_t item, std::size_t& own) {
        std::unique_lock lock(mutex_);
        if (stop_) return CallerStep::stop;
        if (ready_[item % slots_]) return CallerStep::consume;
        if (next_ < items_ && next_ < consumed_ + slots_) {
            own = next_++;
            return CallerStep::produce;
        }
        caller_waiting_ = true;
        item_ready_.wait(lock, [&] { return stop_ || batch_ready(); });
        caller_waiting_ = false;
        return stop_ ? CallerStep::stop : CallerStep::consume;
    }

    // The next item for a worker, once its slot is free; false when the
    // work is done or stopped.
    bool take_next(std::size_t& item) {
        std::unique_lock lock(mutex_);
        if (!stop_ && next_ < items_ && next_ == consumed_ + slots_) {
            // Every slot is taken: wait until a batch of them is free.
            ++waiting_workers_;
            slot_freed_.wait(lock, [&] {
                return stop_ || next_ == items_ || next_ + batch_ <= consumed_ + slots_;
            });
            --waiting_workers_;
        }
        if (stop_ || next_ == items_) return false;
        item = next_++;
        return true;
    }

    // Whether a batch of items from the next to consume on is produced, or
    // all that are left.
    bool batch_ready() const {
        const std::size_t wanted = std::min(batch_, items_ - consumed_);
        for (std::size_t i = 0; i < wanted; ++i) {
            if (!ready_[(consumed_ + i) % slots_]) return false;
        }
        return true;
    }

    const std::size_t items_;
    const std::size_t slots_;
    const std::size_t batch_;
    const std::function<void(std::size_t, std::size_t)>& produce_;

    std::mutex mutex_;
    std::condition_variable item_ready_;  // the caller waits for its next items
    std::condition_variable slot_freed_;  // workers wait for room
    std::vector<bool> ready_;             // per slot: produced, not yet consumed
    std::size_t next_ = 0;                // next item to hand out
    std::size_t consumed_ = 0;            // items before this one are consumed
    std::size_t waiting_workers_ = 0;
    bool caller_waiting_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace

unsigned worker_count(unsigned requested, std::size_t items) {
    unsigned threads = requested != 0 ? requested : std::thread::hardware_concurrency();
    if (items < threads) threads = static_cast<unsigned>(items);
    return std::max(threads, 1u);
}

namespace {

Result<void> run_on_this_thread(
    std::size_t items, std::size_t slots,
    const std::function<void(std::size_t, std::size_t)>& produce,
    const std::function<Result<void>(std::size_t, std::size_t)>& consume) {
    for (std::size_t item = 0; item < items; ++item) {
        produce(item, item % slots);
        if (auto consumed = consume(item, item % slots); !consumed) return consumed;
    }
    return success();
}

}  // namespace

Result<void> run_in_order(
    std::size_t items, unsigned threads, std::size_t slots,
    const std::function<void(std::size_t item, std::size_t slot)>& produce,
    const std::function<Result<void>(std::size_t item, std::size_t slot)>& consume) {
    slots = std::max<std::size_t>(slots, 1);
    if (threads <= 1) return run_on_this_thread(items, slots, produce, consume);

    OrderedWork work(items, slots, produce);
    std::vector<std::thread> workers;
    const auto end_work = [&] {
        work.stop();
        for (std::thread& worker : workers) worker.join();
    };
    try {
        // The calling thread produces too.
        workers.reserve(threads - 1);
        for (unsigned i = 1; i < threads; ++i) workers.emplace_back([&work] { work.work(); });
    } catch (const std::exception&) {
        // The system would not start another thread (or had no memory for
        // one): those that did start do the work; with none, this one does.
        if (workers.empty()) return run_on_this_thread(items, slots, produce, consume);
    }

    Result<void> outcome = success();
    try {
        for (std::size_t item = 0; item < items; ++item) {
            // Only a failed `produce` of a worker's stops the work; it is
            // rethrown below.
            if (!work.wait_for(item)) break;
            outcome = consume(item, item % slots);
            if (!outcome) break;
            work.release(item);
        }
    } catch (...) {
        // The workers must end before the exception from `consume`, or from
        // this thread's own `produce`, leaves.
        end_work();
        throw;
    }
    end_work();
    if (work.failure()) std::rethrow_exception(work.failure());
    return outcome;
}

}  // namespace dravel
