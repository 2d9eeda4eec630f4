#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bw {

// Items done behind the caller's back on a few threads, where the caller may at any time
// claim one for itself: an item is done once, by whichever thread claimed it first, and a
// caller that needs one a thread holds waits for that one alone.
class ClaimedWork {
  public:
    ClaimedWork() = default;
    ClaimedWork(const ClaimedWork&) = delete;
    ClaimedWork& operator=(const ClaimedWork&) = delete;
    ~ClaimedWork() { stop(); }

    // Forgets every item (the threads stopped first) and starts over with `count`, none claimed.
    void reset(std::size_t count);
    // `threads` threads call work(i) for each item they claim, in order, until all are done or
    // stop() is called.
    void run(int threads, std::function<void(std::size_t)> work);
    // Lets the threads finish the item each holds and end; the items left stay unclaimed.
    void stop();
    // True when the caller must do item i now: it was unclaimed and is the caller's. False when
    // it is done (after waiting for the thread that held it).
    bool claim(std::size_t i);
    // The caller did the item it claimed.
    void finish(std::size_t i);
    bool done(std::size_t i) const {
        return i < count_ && states_[i].load(std::memory_order_acquire) == doneState;
    }
    bool running() const { return !threads_.empty(); }
    // True once every item is done.
    bool allDone() const { return finished_.load(std::memory_order_acquire) == count_; }

  private:
    static constexpr uint8_t freeState = 0, heldState = 1, doneState = 2;
    void loop();
    void markDone(std::size_t i);

    std::size_t count_ = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> states_;
    std::atomic<std::size_t> next_{0}, finished_{0};
    std::atomic<bool> stopping_{false};
    std::function<void(std::size_t)> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable itemDone_;
};

} // namespace bw
