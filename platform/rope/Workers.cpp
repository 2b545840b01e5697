#include "platform/rope/Workers.h"

#include <chrono>

namespace rope {

namespace {

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

// Jobs of one step come a few tens of microseconds apart: a helper spins this long for the
// next before it sleeps, or each job would wait for threads to wake.
constexpr auto kSpin = std::chrono::microseconds(300);

// Waits until `value` is no longer `old`, spinning first.
template <class T>
T AwaitChange(const std::atomic<T>& value, T old) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (int n = 0;; ++n) {
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    if ((n & 63) == 63 && std::chrono::steady_clock::now() > until) break;
    Pause();
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

constexpr std::uint64_t kItemMask = (std::uint64_t{1} << 20) - 1;

}  // namespace

Workers::Workers(int threads) {
  for (int t = 1; t < threads; ++t)
    helpers_.emplace_back([this] { Helper(); });
}

Workers::~Workers() {
  stop_.store(true, std::memory_order_relaxed);
  // A new generation with no items wakes the helpers to see the stop.
  const std::uint64_t gen = (job_.load(std::memory_order_relaxed) >> (2 * kItemBits)) + 1;
  job_.store(gen << (2 * kItemBits), std::memory_order_release);
  job_.notify_all();
  for (auto& t : helpers_)
    t.join();
}

bool Workers::Claim(int& item) {
  std::uint64_t job = job_.load(std::memory_order_acquire);
  for (;;) {
    const std::uint64_t next = job & kItemMask;
    const std::uint64_t count = (job >> kItemBits) & kItemMask;
    if (next >= count) return false;
    if (job_.compare_exchange_weak(job, job + 1, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
      item = static_cast<int>(next);
      return true;
    }
  }
}

void Workers::RunShared(int first, int count, void* fn, Call call) {
  first_ = first;
  count_ = count;
  fn_ = fn;
  call_ = call;
  done_.store(0, std::memory_order_relaxed);
  const std::uint64_t gen = (job_.load(std::memory_order_relaxed) >> (2 * kItemBits)) + 1;
  job_.store((gen << (2 * kItemBits)) | (static_cast<std::uint64_t>(count) << kItemBits),
             std::memory_order_release);  // publishes the job above
  job_.notify_all();
  int item;
  while (Claim(item)) {
    call_(fn_, first_ + item);
    done_.fetch_add(1, std::memory_order_release);
  }
  // Only items a helper has already begun are left.
  for (int d = done_.load(std::memory_order_acquire); d != count;
       d = done_.load(std::memory_order_acquire))
    AwaitChange(done_, d);
}

void Workers::Helper() {
  std::uint64_t seen = 0;  // not loaded: a job may already be out by now
  for (;;) {
    seen = AwaitChange(job_, seen);
    if (stop_.load(std::memory_order_relaxed)) return;
    int item;
    while (Claim(item)) {
      // The job cannot end before this item is done, so what it names is still its own.
      const Call call = call_;
      void* const fn = fn_;
      call(fn, first_ + item);
      const int count = count_;
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_one();
    }
    // The job may have moved on while this helper claimed, the stop included: what was just
    // read is looked at before waiting on it, or a stop read here would never be seen.
    seen = job_.load(std::memory_order_acquire);
    if (stop_.load(std::memory_order_relaxed)) return;
  }
}

}  // namespace rope
