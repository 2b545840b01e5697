// rope::Workers: the small fork-join pool that spreads a big scene's passes over a few threads.
// Run(count, fn) calls fn(i) once for every i in [0, count), on the caller and its helpers, and
// returns when all calls are done. Which thread takes which i is not fixed, so each call must
// write only what belongs to its i; results then do not depend on the number of threads.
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
    RunShared(count, const_cast<void*>(static_cast<const void*>(&fn)),
              [](void* f, int i) { (*static_cast<F*>(f))(i); });
  }

 private:
  using Call = void (*)(void*, int);
  void RunShared(int count, void* fn, Call call);
  void TakeTurns();
  void Helper();

  std::vector<std::thread> helpers_;
  std::atomic<std::uint32_t> generation_{0};  // one more for every job and for the stop
  std::atomic<int> next_{0};                  // the next i to hand out
  std::atomic<int> busy_{0};                  // helpers not yet done with the current job
  bool stop_ = false;
  int count_ = 0;
  void* fn_ = nullptr;
  Call call_ = nullptr;
};

}  // namespace rope
