#include "platform/rope/Workers.h"

#include <algorithm>
#include <chrono>
#include <climits>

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

template <std::size_t N>
float Median(std::array<float, N> t) {
  std::sort(t.begin(), t.end());
  return 0.5f * (t[(N - 1) / 2] + t[N / 2]);
}

constexpr std::uint64_t kItemMask = (std::uint64_t{1} << 20) - 1;

}  // namespace

Workers::Workers(int threads) {
  helping_ = kept_ = std::max(0, threads - 1);
  active_.store(helping_, std::memory_order_relaxed);
  for (int t = 1; t < threads; ++t)
    helpers_.emplace_back([this, t] { Helper(t); });
}

Workers::~Workers() {
  stop_.store(true, std::memory_order_relaxed);
  // Every place in use wakes the sleeping helpers to see the stop.
  active_.store(INT_MAX, std::memory_order_release);
  active_.notify_all();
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

void Workers::Helper(int place) {
  std::uint64_t seen = 0;  // not loaded: a job may already be out by now
  for (;;) {
    // Not used now: sleeps until the caller uses this place again (or the pool ends).
    for (int a = active_.load(std::memory_order_acquire); a < place;
         a = active_.load(std::memory_order_acquire))
      active_.wait(a, std::memory_order_acquire);
    if (stop_.load(std::memory_order_relaxed)) return;
    seen = AwaitChange(job_, seen);
    if (stop_.load(std::memory_order_relaxed)) return;
    // Let go while it waited: it sleeps before it claims (a claim would be safe, but the point
    // of using fewer is that the others keep off the cores).
    if (active_.load(std::memory_order_acquire) < place) continue;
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

void Workers::Use(int helpers) {
  const int before = helping_;
  helping_ = helpers;
  active_.store(helpers, std::memory_order_release);
  if (helpers > before) active_.notify_all();
}

// Laps are timed in windows at the kept count; now and then one try goes to the next count down
// or up of three: none, half the helpers, all (from none straight to all: two threads can be
// slower than one, the data moving between their caches). Fewer are kept unless they were
// clearly slower, more only if they were clearly faster: on a busy machine each thread more is
// one more the scheduler may put beside the caller, a cost a few laps cannot show. A try that
// lost waits twice as long before the next the same way; a window much slower than the one
// before (the machine got busy) tries fewer at once, one much faster tries more.
void Workers::Lapped(std::chrono::nanoseconds took) {
  const int most = static_cast<int>(helpers_.size());
  if (most == 0) return;
  const float t = std::chrono::duration<float, std::micro>(took).count();
  if (helping_ == kept_) {
    window_[static_cast<std::size_t>(laps_++)] = t;
    if (laps_ < kWindow) return;
    laps_ = 0;
    const float now = Median(window_);
    if (last_ > 0.0f && now > 1.25f * last_) dueDown_ = waitDown_ = 1;
    if (last_ > 0.0f && now < 0.8f * last_) dueUp_ = waitUp_ = 1;
    last_ = now;
    const bool down = kept_ > 0 && --dueDown_ <= 0;
    const bool up = kept_ < most && --dueUp_ <= 0;
    if (!down && !up) return;
    const bool fewer = down && (!up || down_);
    if (down && up) down_ = !down_;
    const int half = most / 2;
    Use(fewer ? (kept_ > half ? half : 0) : most);
    return;
  }
  if (laps_++ == 0) return;  // settling in: sleeping helpers wake, the data moves to them
  try_[static_cast<std::size_t>(laps_ - 2)] = t;
  if (laps_ < kTry + 1) return;
  laps_ = 0;
  const float tried = Median(try_);
  const bool fewer = helping_ < kept_;
  if (fewer ? tried <= 1.05f * last_ : tried < 0.95f * last_) {
    kept_ = helping_;
    last_ = tried;
    down_ = fewer;  // the same way again first
    dueDown_ = dueUp_ = waitDown_ = waitUp_ = 1;
    return;
  }
  int& wait = fewer ? waitDown_ : waitUp_;
  wait = std::min(2 * wait, kMaxWait);
  (fewer ? dueDown_ : dueUp_) = wait;
  Use(kept_);
}

}  // namespace rope
