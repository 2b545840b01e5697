// engine::Listeners<Args...>: callbacks kept under the token Add returns (never 0) and told in
// the order they were added. A telling walks a copy, so a listener may add or remove listeners,
// itself included, while it is told.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Listeners {
 public:
  using Listener = std::function<void(Args...)>;

  int Add(Listener listener) {
    const int token = next_++;
    entries_.emplace_back(token, std::move(listener));
    return token;
  }
  void Remove(int token) {
    std::erase_if(entries_, [token](const auto& entry) { return entry.first == token; });
  }

  // Runs `each(listener)` for every listener; `each` makes the call (inside a guard, say).
  template <typename Each>
  void ForEach(Each&& each) const {
    const auto entries = entries_;
    for (const auto& entry : entries)
      each(entry.second);
  }
  void Tell(Args... args) const {
    ForEach([&](const Listener& listener) { listener(args...); });
  }

 private:
  std::vector<std::pair<int, Listener>> entries_;
  int next_ = 1;
};

}  // namespace engine
