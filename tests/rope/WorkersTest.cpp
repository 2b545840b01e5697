#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rope/Workers.h"

namespace rope {
namespace {

// Every index runs exactly once and its writes are seen when Run returns: on the caller alone
// and with helpers, for no work, one item, many and more than one job holds, job after job
// (helpers still on the last one find the next), and after the helpers have gone to sleep.
TEST(RopeWorkers, EveryIndexRunsOnceAndIsDoneWhenRunReturns) {
  for (const int threads : {1, 2, 4}) {
    Workers workers(threads);
    EXPECT_EQ(workers.Threads(), threads);
    // The last is more than one job holds: it goes as two.
    for (const int count : {0, 1, 3, 1000, (1 << 20) + 5}) {
      std::vector<int> hits(static_cast<std::size_t>(count), 0);
      workers.Run(count, [&](int i) { ++hits[static_cast<std::size_t>(i)]; });
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << threads << " threads, item " << i;
    }
    long sum = 0;
    std::vector<long> part(8);
    for (int job = 0; job < 2000; ++job) {
      if (job % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      workers.Run(8, [&](int i) { part[static_cast<std::size_t>(i)] = job + i; });
      for (const long p : part)
        sum += p;
    }
    EXPECT_EQ(sum, 8L * (1999L * 2000L / 2) + 2000L * 28L) << threads << " threads";
  }
}

// A pool that ends right after a job ends: a helper still claiming when the stop comes must see
// it, not wait for a job that never comes (the destructor would hang on its join).
TEST(RopeWorkers, APoolEndsRightAfterItsLastJob) {
  for (int round = 0; round < 3000; ++round) {
    Workers workers(4);
    std::atomic<int> ran{0};
    workers.Run(64, [&](int) { ran.fetch_add(1, std::memory_order_relaxed); });
    ASSERT_EQ(ran.load(), 64) << round;
  }
}

}  // namespace
}  // namespace rope
