// rope::Listeners<Args...>: the solver's multicast report, in the manner of the game's events.
// Listeners run in subscription order. An owner + member subscription is removed by the same
// pair (the last one added first); free handlers by the token Add returned. Adding or removing
// while the list is being raised is safe: a listener removed mid-raise is not called again, one
// added mid-raise is first called on the next raise. Raising allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rope {

template <typename... Args>
class Listeners {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  Token Add(Handler handler) { return Push(nullptr, {}, std::move(handler)); }

  template <typename T>
  Token Add(T* owner, void (T::*method)(Args...)) {
    return Push(owner, Key(method), [owner, method](Args... args) { (owner->*method)(args...); });
  }

  void Remove(Token token) {
    for (auto& e : entries_) {
      if (e->alive && e->token == token) {
        Kill(*e);
        return;
      }
    }
  }

  template <typename T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    const MethodKey key = Key(method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->alive && (*it)->owner == owner && (*it)->method == key) {
        Kill(**it);
        return;
      }
    }
  }

  void RemoveOwner(const void* owner) {
    for (auto& e : entries_)
      if (e->alive && e->owner == owner) Kill(*e);
  }

  void Clear() {
    for (auto& e : entries_)
      if (e->alive) Kill(*e);
  }

  void Raise(Args... args) {
    ++depth_;
    const std::size_t count = entries_.size();  // late additions wait for the next raise
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = *entries_[i];
      if (e.alive) e.handler(args...);
    }
    if (--depth_ == 0) Compact();
  }

  std::size_t Count() const { return live_; }
  bool Empty() const { return live_ == 0; }

 private:
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

  struct Entry {
    const void* owner;
    MethodKey method;
    Token token;
    Handler handler;
    bool alive;
  };

  template <typename M>
  static MethodKey Key(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey), "member pointer larger than expected");
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  Token Push(const void* owner, const MethodKey& key, Handler handler) {
    const Token token = ++lastToken_;
    entries_.push_back(std::make_unique<Entry>(Entry{owner, key, token, std::move(handler), true}));
    ++live_;
    return token;
  }

  // The entry stays in place until no raise is walking the list: its handler may be running.
  void Kill(Entry& e) {
    e.alive = false;
    --live_;
    if (depth_ == 0) Compact();
  }

  void Compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  Token lastToken_ = 0;
  std::size_t live_ = 0;
  int depth_ = 0;
};

}  // namespace rope
