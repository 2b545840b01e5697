// platform::Event<Args...>: the one multicast event of the code base, in the manner of the
// game's delegates. Subscribers run in subscription order. An owner + member subscription is
// removed by the same pair (the last one added goes first); adding it twice subscribes twice.
// Free handlers are removed by the token Add returned; a handler may take the event's
// arguments or none. Raising is snapshot-safe and allocates nothing: a subscription added while
// raising is first called on the next raise, one removed is not called again, and a handler may
// even destroy the event (a button destroyed by its own click).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { *life_ = false; }

  template <typename T>
  Token Add(T* owner, void (T::*method)(Args...)) {
    return Push(owner, Key(method), [owner, method](Args... args) { (owner->*method)(args...); });
  }

  template <typename T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    const MethodKey key = Key(method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->alive && (*it)->owner == owner && (*it)->method == key) {
        Kill(**it);
        break;
      }
    }
    Sweep();
  }

  template <typename F>
  Token Add(F&& handler) {
    if constexpr (std::is_invocable_v<F&, Args...>) {
      return Push(nullptr, {}, Handler(std::forward<F>(handler)));
    } else {
      return Push(nullptr, {}, [h = std::forward<F>(handler)](Args...) mutable { h(); });
    }
  }

  void Remove(Token token) {
    for (auto& e : entries_) {
      if (e->alive && e->token == token) {
        Kill(*e);
        break;
      }
    }
    Sweep();
  }

  // Drops every subscription of one owner (a screen going away).
  void RemoveOwner(const void* owner) {
    for (auto& e : entries_) {
      if (e->alive && e->owner == owner) Kill(*e);
    }
    Sweep();
  }

  void Clear() {
    for (auto& e : entries_) {
      if (e->alive) Kill(*e);
    }
    Sweep();
  }

  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    const std::shared_ptr<bool> life = life_;
    const Walk walk(*this);
    const std::size_t count = entries_.size();  // late additions wait for the next raise
    for (std::size_t i = 0; i < count; ++i) {
      const std::shared_ptr<Entry> entry = entries_[i];  // outlives its own removal
      if (!entry->alive) continue;
      entry->handler(args...);
      if (!*life) return;  // a handler destroyed the event
    }
  }
  void operator()(Args... args) const { Invoke(args...); }
  void Raise(Args... args) const { Invoke(args...); }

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

  // Counts nested raises; removed entries are swept when the outermost one ends, even by a throw.
  struct Walk {
    explicit Walk(const Event& e) : event(e), life(e.life_) { ++event.depth_; }
    ~Walk() {
      if (*life && --event.depth_ == 0) event.Compact();
    }
    const Event& event;
    std::shared_ptr<bool> life;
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
    entries_.push_back(std::make_shared<Entry>(Entry{owner, key, token, std::move(handler), true}));
    ++live_;
    return token;
  }

  void Kill(Entry& e) {
    e.alive = false;
    --live_;
  }

  // Dead entries stay in place while a raise walks the list: their handler may be running.
  void Sweep() const {
    if (depth_ == 0) Compact();
  }

  void Compact() const {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
  }

  mutable std::vector<std::shared_ptr<Entry>> entries_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Token lastToken_ = 0;
  std::size_t live_ = 0;
  mutable int depth_ = 0;
};

}  // namespace platform
