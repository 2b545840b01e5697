// rope::Workers: the small fork-join pool that spreads a big scene's passes over a few threads.
// Run(count, fn) calls fn(i) once for every i in [0, count), on the caller and its helpers, and
// returns when all calls are done. Items go to whoever is free to claim them, the caller
// included: a job never waits for a helper that has not woken up (a phone's helpers are often
// descheduled), only for items a helper has already begun. Which thread takes which i is not
// fixed, so each call must write only what belongs to its i; results then do not depend on the
// number of threads.
//
// On a busy machine helpers cost more than they bring: one descheduled while it holds an item
// stalls the job, and spinning ones take the caller's share of the cores. So the caller brackets
// its repeating work (a solver step) in a Lap, and the pool, timing laps, now and then tries a
// few with fewer or more helpers and keeps whichever is faster; helpers it does not use sleep.
// Run, Lap and Lapped are for the thread that owns the pool.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace rope {

class Workers {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Workers(int threads);  // the caller counts as one; below 2 there are no helpers
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return static_cast<int>(helpers_.size()) + 1; }
  int Helping() const { return helping_; }  // the helpers jobs go to now

  template <class Fn>
  void Run(int count, Fn&& fn) {
    if (count <= 0) return;
    if (helping_ == 0 || count == 1) {
      for (int i = 0; i < count; ++i)
        fn(i);
      return;
    }
    using F = std::remove_reference_t<Fn>;
    const Call call = [](void* f, int i) { (*static_cast<F*>(f))(i); };
    void* const f = const_cast<void*>(static_cast<const void*>(&fn));
    // A job holds at most kMaxItems; a bigger one goes as several.
    for (int first = 0; first < count; first += kMaxItems)
      RunShared(first, count - first < kMaxItems ? count - first : kMaxItems, f, call);
  }

  // One lap of the caller's repeating work, timed. Free on a pool without helpers.
  class Lap {
   public:
    explicit Lap(Workers& w)
        : w_(w), start_(w.helpers_.empty() ? Clock::time_point{} : Clock::now()) {}
    ~Lap() {
      if (!w_.helpers_.empty()) w_.Lapped(Clock::now() - start_);
    }
    Lap(const Lap&) = delete;
    Lap& operator=(const Lap&) = delete;

   private:
    Workers& w_;
    Clock::time_point start_;
  };
  // What a lap took: Lap's measure, or a made-up one in tests. May change Helping().
  void Lapped(std::chrono::nanoseconds took);

 private:
  using Call = void (*)(void*, int);
  static constexpr int kItemBits = 20;
  static constexpr int kMaxItems = (1 << kItemBits) - 1;
  void RunShared(int first, int count, void* fn, Call call);
  bool Claim(int& item);
  void Helper(int place);
  void Use(int helpers);

  std::vector<std::thread> helpers_;
  // The current job: its generation (high bits), its item count and the next item to hand out
  // (kItemBits each). One word, so a claim can never take an item of a job already gone. It and
  // the words below have a cache line to themselves: a neighbour on the heap, or the caller's
  // lap times, written beside them would slow every claim (the pile's 8 threads by a tenth).
  alignas(64) std::atomic<std::uint64_t> job_{0};
  std::atomic<int> done_{0};  // items of the current job finished
  std::atomic<bool> stop_{false};
  // Helpers whose place (1, 2, ...) is above this sleep on it; the caller alone writes it.
  std::atomic<int> active_{0};
  // Written before a job is published, read only by a thread that claimed one of its items
  // (the job cannot end, nor these change, before that item is done).
  int first_ = 0;
  int count_ = 0;
  void* fn_ = nullptr;
  Call call_ = nullptr;

  // The caller's own: how many helpers it uses, and what its laps took.
  static constexpr int kWindow = 8;    // laps timed at the current count before a try
  static constexpr int kTry = 4;       // laps timed at another count (after one to settle in)
  static constexpr int kMaxWait = 32;  // windows
  alignas(64) int helping_ = 0;        // what jobs go to: kept_, or another count being tried
  int kept_ = 0;
  int laps_ = 0;  // laps of the window or the try so far
  std::array<float, kWindow> window_{};
  std::array<float, kTry> try_{};
  float last_ = 0.0f;  // kept_'s median lap, microseconds; 0 before the first
  // Windows to go before trying fewer (down) or more (up) helpers, and the wait after a failed
  // try, doubled each time.
  int dueDown_ = 1, dueUp_ = 1, waitDown_ = 1, waitUp_ = 1;
  bool down_ = true;  // the way the next try goes when both are due
};

}  // namespace rope
