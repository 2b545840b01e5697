// uikit::Signal: a small multicast callback list for toolkit events (clicks, touches,
// controller changes). Handlers run in the order added; raising walks a snapshot, so a handler
// may add or remove handlers (its own included) or destroy the sender's listeners safely.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace uikit {

template <typename... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::size_t;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() { Clear(); }

  // Accepts a handler taking the signal's arguments or none at all.
  template <typename F>
  Token Add(F&& handler) {
    if constexpr (std::is_invocable_v<F&, Args...>) {
      return Push(Handler(std::forward<F>(handler)));
    } else {
      return Push([h = std::forward<F>(handler)](Args...) mutable { h(); });
    }
  }

  void Remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == token) {
        (*it)->alive = false;
        entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    for (auto& e : entries_)
      e->alive = false;
    entries_.clear();
  }

  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e->alive) e->handler(args...);
    }
  }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    Token token;
    Handler handler;
    bool alive = true;
  };

  Token Push(Handler handler) {
    const Token token = ++last_;
    entries_.push_back(std::make_shared<Entry>(Entry{token, std::move(handler), true}));
    return token;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Token last_ = 0;
};

}  // namespace uikit
