/*
 * Runs the pool with real threads and checks what its callers lean on: each item is worked once,
 * deliveries come in index order, and work stays within a window ahead of them. An exception from
 * either callback comes out of run, and after a fault in the work the same pool serves another
 * run. The last test covers how the thread count is chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/work_pool.h"
#include "support/harness.h"

namespace bw {
namespace {

TEST(WorkPool, EachItemOnceAndDeliveredInOrderWithinTheWindow) {
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        WorkPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);
        // Two runs on the same pool: the threads serve one after the other.
        for (std::size_t count : {std::size_t{1000}, std::size_t{3}}) {
            // Item i may start only once item i - 7 is delivered: with 10 delivered, items up to
            // 16 may run and 17 is too early.
            constexpr std::size_t window = 7;
            std::vector<std::atomic<int>> runs(count);
            std::atomic<std::size_t> delivered{0};
            std::atomic<bool> tooEarly{false};
            // A plain vector is enough only because deliveries must not overlap.
            std::vector<std::size_t> order;
            pool.run(
                count, window,
                [&](std::size_t i) {
                    // Work may run on several threads at once, so it only sets an atomic flag,
                    // which is checked after run returns.
                    if (i >= delivered.load() + window) tooEarly = true;
                    ++runs[i];
                },
                [&](std::size_t i) {
                    order.push_back(i);
                    delivered = i + 1;
                });
            ASSERT_EQ(order.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(order[i], i);
                EXPECT_EQ(runs[i], 1) << i;
            }
            EXPECT_FALSE(tooEarly);
        }
    }
}

TEST(WorkPool, AFaultOfOneItemReachesTheCallerAndThePoolServesAgain) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        WorkPool pool(threads);
        std::atomic<int> ran{0};
        auto work = [&](std::size_t i) {
            ++ran;
            if (i == 50) throw std::runtime_error("item 50");
        };
        EXPECT_THROW(pool.run(500, work), std::runtime_error);
        // Nothing starts after the fault; with more threads, what had started still runs.
        if (threads == 1) {
            // Items 0 to 50 make 51 runs, the faulty one included.
            EXPECT_EQ(ran, 51);
        }
        // Chars and not vector<bool>, whose packed bits would make threads write to the same byte.
        std::vector<char> seen(20, 0);
        pool.run(seen.size(), [&](std::size_t i) { seen[i] = 1; });
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 20);
        EXPECT_THROW(pool.run(
                         10, 10, [](std::size_t) {},
                         [](std::size_t i) {
                             if (i == 3) throw std::runtime_error("printing");
                         }),
                     std::runtime_error);
    }
}

TEST(WorkPool, ThreadsFromTheEnvironmentElseTheCoresUpToEight) {
    test::TestOs os;
    os.inheritEnv = false;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency gives 0 when it cannot tell, and the clamp makes that 1.
    const int byDefault = std::clamp(cores, 1, 8);
    // 64 is the highest number taken; 65 falls back to the default instead of being cut to 64, and
    // so does text that is not wholly a number.
    for (auto [given, expected] : std::vector<std::pair<std::string, int>>{{"1", 1},
                                                                           {"3", 3},
                                                                           {"64", 64},
                                                                           {"", byDefault},
                                                                           {"0", byDefault},
                                                                           {"65", byDefault},
                                                                           {"2x", byDefault},
                                                                           {"-1", byDefault}}) {
        os.env["BLURBWRIGHT_THREADS"] = given;
        EXPECT_EQ(poolThreads(os), expected) << "'" << given << "'";
    }
}

} // namespace
} // namespace bw
