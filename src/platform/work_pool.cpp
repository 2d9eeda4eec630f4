#include "platform/work_pool.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace bw {

namespace {

constexpr int mostThreadsByDefault = 8;
constexpr int mostThreads = 64;

} // namespace

int poolThreads(Os& os) {
    const std::string given = os.getEnv("BLURBWRIGHT_THREADS");
    int n = 0;
    auto [end, err] = std::from_chars(given.data(), given.data() + given.size(), n);
    if (err == std::errc() && end == given.data() + given.size() && n >= 1 && n <= mostThreads)
        return n;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, mostThreadsByDefault);
}

WorkPool::WorkPool(int threads) {
    for (int i = 1; i < threads; ++i) helpers_.emplace_back([this] { helperLoop(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (auto& t : helpers_) t.join();
}

bool WorkPool::canTake() const {
    return work_ && next_ < count_ && next_ < delivered_ + window_;
}

void WorkPool::workOn(std::size_t i, std::unique_lock<std::mutex>& lock) {
    ++busy_;
    const auto& work = *work_;
    lock.unlock();
    std::exception_ptr thrown;
    try {
        work(i);
    } catch (...) {
        thrown = std::current_exception();
    }
    lock.lock();
    --busy_;
    done_[i] = 1;
    if (thrown && !error_) error_ = thrown;
    if (thrown) next_ = count_; // nothing new starts
    if (callerWaiting_) itemDone_.notify_one();
}

void WorkPool::helperLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || canTake(); });
        if (stopping_) return;
        workOn(next_++, lock);
    }
}

void WorkPool::run(std::size_t count, std::size_t window,
                   const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t)>& deliver) {
    if (count == 0) return;
    std::unique_lock lock(mutex_);
    work_ = &work;
    count_ = count;
    window_ = std::max<std::size_t>(window, 1);
    next_ = delivered_ = 0;
    done_.assign(count, 0);
    error_ = nullptr;
    if (!helpers_.empty()) workReady_.notify_all();
    while (delivered_ < count && !error_) {
        if (done_[delivered_]) {
            const std::size_t i = delivered_;
            if (deliver) {
                lock.unlock();
                try {
                    deliver(i);
                } catch (...) {
                    lock.lock();
                    error_ = std::current_exception();
                    next_ = count_;
                    break;
                }
                lock.lock();
            }
            const bool windowWasFull = next_ == delivered_ + window_;
            ++delivered_;
            if (windowWasFull && !helpers_.empty()) workReady_.notify_all();
        } else if (canTake()) {
            workOn(next_++, lock);
        } else {
            callerWaiting_ = true;
            itemDone_.wait(lock);
            callerWaiting_ = false;
        }
    }
    // After a fault, the items still running end before the caller's records go.
    while (busy_ > 0) {
        callerWaiting_ = true;
        itemDone_.wait(lock);
        callerWaiting_ = false;
    }
    work_ = nullptr;
    count_ = 0;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

} // namespace bw
