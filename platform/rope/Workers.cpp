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

}  // namespace

Workers::Workers(int threads) {
  for (int t = 1; t < threads; ++t)
    helpers_.emplace_back([this] { Helper(); });
}

Workers::~Workers() {
  stop_ = true;
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (auto& t : helpers_)
    t.join();
}

void Workers::TakeTurns() {
  for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;)
    call_(fn_, i);
}

void Workers::RunShared(int count, void* fn, Call call) {
  count_ = count;
  fn_ = fn;
  call_ = call;
  next_.store(0, std::memory_order_relaxed);
  busy_.store(static_cast<int>(helpers_.size()), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);  // publishes the job above
  generation_.notify_all();
  TakeTurns();
  // Every helper takes part in every job, so none can miss the next one.
  for (int left = busy_.load(std::memory_order_acquire); left != 0;
       left = busy_.load(std::memory_order_acquire))
    AwaitChange(busy_, left);
}

void Workers::Helper() {
  std::uint32_t seen = 0;  // not loaded: a job may already be out by now
  for (;;) {
    seen = AwaitChange(generation_, seen);
    if (stop_) return;
    TakeTurns();
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_one();
  }
}

}  // namespace rope
