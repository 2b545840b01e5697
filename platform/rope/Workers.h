// rope::Workers: the small fork-join pool that spreads a big scene's passes over a few threads.
// Run(count, fn) calls fn(i) once for every i in [0, count), on the caller and its helpers, and
// returns when all calls are done. Items go to whoever is free to claim them, the caller
// included: a job never waits for a helper that has not woken up (a phone's helpers are often
// descheduled), only for items a helper has already begun. Which thread takes which i is not
// fixed, so each call must write only what belongs to its i; results then do not depend on the
// number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace rope {

class Workers {
 public:
  explicit Workers(int threads);  // the caller counts as one; below 2 there are no helpers
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Threads() const { return static_cast<int>(helpers_.size()) + 1; }

  template <class Fn>
  void Run(int count, Fn&& fn) {
    if (count <= 0) return;
    if (helpers_.empty() || count == 1) {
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

 private:
  using Call = void (*)(void*, int);
  static constexpr int kItemBits = 20;
  static constexpr int kMaxItems = (1 << kItemBits) - 1;
  void RunShared(int first, int count, void* fn, Call call);
  bool Claim(int& item);
  void Helper();

  std::vector<std::thread> helpers_;
  // The current job: its generation (high bits), its item count and the next item to hand out
  // (kItemBits each). One word, so a claim can never take an item of a job already gone.
  std::atomic<std::uint64_t> job_{0};
  std::atomic<int> done_{0};  // items of the current job finished
  std::atomic<bool> stop_{false};
  // Written before a job is published, read only by a thread that claimed one of its items
  // (the job cannot end, nor these change, before that item is done).
  int first_ = 0;
  int count_ = 0;
  void* fn_ = nullptr;
  Call call_ = nullptr;
};

}  // namespace rope
