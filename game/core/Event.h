// core::Event<Args...>: a multicast event in the manner of the game's delegates.
// Subscribers are called in subscription order. An owner + member subscription is removed by
// the same pair; adding it twice subscribes twice and one Remove takes off the last one.
// Raising walks a snapshot, so handlers may add or remove subscriptions while it runs; a
// subscription removed mid-raise is not called afterwards in that raise (its owner may be gone).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::size_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <typename T>
  void Add(T* owner, void (T::*method)(Args...)) {
    Push(owner, Key(method), [owner, method](Args... args) { (owner->*method)(args...); });
  }

  template <typename T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    RemoveLast(owner, Key(method));
  }

  // Free handlers are removed by the token Add returned.
  Token Add(Handler handler) { return Push(nullptr, {}, std::move(handler)); }

  void Remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == token) {
        (*it)->alive = false;
        entries_.erase(it);
        return;
      }
    }
  }

  // Drops every subscription of one owner (a screen being destroyed).
  void RemoveOwner(const void* owner) {
    std::erase_if(entries_, [owner](const std::shared_ptr<Entry>& e) {
      if (e->owner != owner) return false;
      e->alive = false;
      return true;
    });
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
  void operator()(Args... args) const { Invoke(args...); }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

 private:
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

  struct Entry {
    const void* owner;
    MethodKey method;
    Token token;
    Handler handler;
    bool alive = true;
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
    return token;
  }

  void RemoveLast(const void* owner, const MethodKey& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->owner == owner && (*it)->method == key) {
        (*it)->alive = false;
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Token lastToken_ = 0;
};

}  // namespace core
