#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/os.h"

namespace bw {

// The threads a pool gets: BLURBWRIGHT_THREADS when it is a number from 1 to 64, otherwise
// the machine's cores, at most 8.
int poolThreads(Os& os);

class ItemCall;

// A callable that a run can call with an item's number.
template <typename F>
concept CallableForItem =
    !std::is_same_v<std::remove_cvref_t<F>, ItemCall> && std::is_invocable_v<F&, std::size_t>;

// What a run calls for each item: the caller's own callable, which outlives the run, called
// through one pointer (no copy of it, no allocation); empty for none.
class ItemCall {
  public:
    ItemCall() = default;
    ItemCall(std::nullptr_t) {}
    template <CallableForItem F>
    ItemCall(F&& f)
        : target_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* target, std::size_t i) {
              (*static_cast<std::remove_reference_t<F>*>(target))(i);
          }) {}

    explicit operator bool() const { return call_ != nullptr; }
    void operator()(std::size_t i) const { call_(target_, i); }

  private:
    void* target_ = nullptr;
    void (*call_)(void*, std::size_t) = nullptr;
};

// A few threads kept for many runs, so that a walk over hundreds of directories starts them
// once, at the first run of more than one item. The calling thread works beside them; a pool
// of one thread is the calling thread alone.
class WorkPool {
  public:
    explicit WorkPool(int threads);
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;
    ~WorkPool();

    int threads() const { return static_cast<int>(helpersWanted_) + 1; }

    // Calls work(i) once for every i below count, each on one thread, and deliver(i) in the
    // order of i, one at a time, as soon as work(i) and every deliver before it are done (on
    // whichever thread finished last). work(i) starts only after deliver(i - window)
    // returned, so the caller can keep results in `window` slots. Returns when everything is
    // delivered; the first exception that work or deliver threw is thrown again here, once no
    // thread is busy any more.
    void run(std::size_t count, std::size_t window, ItemCall work, ItemCall deliver);
    // Every i below count, in any order.
    void run(std::size_t count, ItemCall work) { run(count, count, work, nullptr); }

  private:
    void helperLoop();
    bool canTake() const;
    bool finished() const;
    // Runs item i, then delivers what is ready in order unless another thread is at it.
    void workOn(std::size_t i, std::unique_lock<std::mutex>& lock);
    void fail(std::exception_ptr error);

    std::size_t helpersWanted_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    bool stopping_ = false;
    bool delivering_ = false;
    int waiting_ = 0; // threads waiting for the window to move
    ItemCall work_, deliver_;
    std::size_t count_ = 0, window_ = 0, next_ = 0, delivered_ = 0, busy_ = 0;
    std::size_t lastWake_ = 0, wakeStep_ = 1; // where the window was when the waiting woke
    std::vector<char> done_;
    std::exception_ptr error_;
};

} // namespace bw
