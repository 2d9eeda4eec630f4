/*
 * Shares numbered items between worker threads and a caller. Each item has an atomic state that
 * goes from free to held to done, and the compare-exchange from free decides who does it. Workers
 * take indexes from a shared counter, while the caller picks its own and must call finish after a
 * successful claim, or others wait on that item forever.
 */
#include "platform/claimed_work.h"

namespace bw {

void ClaimedWork::reset(std::size_t count) {
    // The threads index states_, so they must be joined before it is replaced.
    stop();
    count_ = count;
    states_ = std::make_unique<std::atomic<uint8_t>[]>(count);
    for (std::size_t i = 0; i < count; ++i) states_[i].store(freeState, std::memory_order_relaxed);
    finished_ = 0;
}

void ClaimedWork::run(int threads, std::function<void(std::size_t)> work) {
    stop();
    // A new run starts from the first item again and passes over those already done, so it picks
    // up what a stopped run left.
    next_ = 0;
    stopping_ = false;
    work_ = std::move(work);
    for (int t = 0; t < threads && static_cast<std::size_t>(t) < count_; ++t)
        threads_.emplace_back([this] { loop(); });
}

void ClaimedWork::stop() {
    stopping_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
}

void ClaimedWork::loop() {
    while (!stopping_.load(std::memory_order_relaxed)) {
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        uint8_t expected = freeState;
        // The caller has this one, so the thread moves on without waiting.
        if (!states_[i].compare_exchange_strong(expected, heldState, std::memory_order_acq_rel))
            continue;
        work_(i);
        markDone(i);
    }
}

void ClaimedWork::markDone(std::size_t i) {
    {
        // Under the lock, so that a caller between its look and its wait cannot miss it. The
        // count goes first: whoever sees every item done sees them all counted.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.fetch_add(1, std::memory_order_acq_rel);
        states_[i].store(doneState, std::memory_order_release);
    }
    itemDone_.notify_all();
}

bool ClaimedWork::claim(std::size_t i) {
    if (i >= count_) return false;
    uint8_t expected = freeState;
    if (states_[i].compare_exchange_strong(expected, heldState, std::memory_order_acq_rel))
        return true;
    // The failed exchange left the state it found in `expected`.
    if (expected == doneState) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    itemDone_.wait(lock, [&] { return states_[i].load(std::memory_order_acquire) == doneState; });
    return false;
}

void ClaimedWork::finish(std::size_t i) {
    markDone(i);
}

} // namespace bw
