#include <atomic>
#include <chrono>
#include <functional>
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
// it, not wait for a job that never comes (the destructor would hang on its join). The laps before
// leave the pool in every state of its tries: some helpers put to sleep, some just woken.
TEST(RopeWorkers, APoolEndsRightAfterItsLastJob) {
  for (int round = 0; round < 3000; ++round) {
    Workers workers(4);
    for (int lap = 0; lap < round % 48; ++lap)
      workers.Lapped(std::chrono::milliseconds(1 + workers.Helping()));
    std::atomic<int> ran{0};
    workers.Run(64, [&](int) { ran.fetch_add(1, std::memory_order_relaxed); });
    ASSERT_EQ(ran.load(), 64) << round;
  }
}

// Timed laps choose how many helpers jobs go to: the pool settles on the fastest count of a
// machine (one where helpers only slow it, one where all of them help, one where some do but a
// single one is slower than none), finds it again when the machine changes, and every job still
// runs each index once while helpers are put to sleep and woken.
TEST(RopeWorkers, LapsChooseTheFastestNumberOfHelpers) {
  using Lap = std::function<double(int helping, int most)>;  // a lap's milliseconds
  const Lap busy = [](int h, int) { return 10.0 + h; };
  const Lap idle = [](int h, int) { return 10.0 / (1 + h); };
  const Lap cached = [](int h, int most) { return h == 0 ? 10.0 : h == most ? 6.0 : 12.0; };
  struct Case {
    const char* machine;
    int threads;
    std::vector<Lap> phases;  // one after another, 600 laps each
    int best;                 // helpers, in the last phase
  };
  const Case cases[] = {
      {"busy", 8, {busy}, 0},
      {"idle", 8, {idle}, 7},
      {"busy, then idle", 8, {busy, idle}, 7},
      {"idle, then busy", 4, {idle, busy}, 0},
      {"one helper loses", 8, {busy, cached}, 7},
      {"two threads, busy", 2, {busy}, 0},
  };
  for (const Case& c : cases) {
    Workers workers(c.threads);
    EXPECT_EQ(workers.Helping(), c.threads - 1) << c.machine << ": all to begin with";
    std::vector<int> hits(100);
    int atBest = 0;
    for (const Lap& lap : c.phases) {
      atBest = 0;
      for (int n = 0; n < 600; ++n) {
        std::fill(hits.begin(), hits.end(), 0);
        workers.Run(100, [&](int i) { ++hits[static_cast<std::size_t>(i)]; });
        for (const int h : hits)
          ASSERT_EQ(h, 1) << c.machine << ", lap " << n;
        if (n >= 300) atBest += workers.Helping() == c.best;
        workers.Lapped(std::chrono::microseconds(
            static_cast<long>(1000.0 * lap(workers.Helping(), c.threads - 1))));
      }
    }
    // Tries away from the best go on, ever more rarely.
    EXPECT_GE(atBest, 270) << c.machine << ": laps of the last 300 at " << c.best << " helpers";
  }
  Workers one(1);
  one.Lapped(std::chrono::seconds(1));
  EXPECT_EQ(one.Helping(), 0);
}

}  // namespace
}  // namespace rope
