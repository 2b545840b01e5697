// net::ReactiveProperty<T>: an observable value holder. Subscribers hear about changes only:
// setting a value equal to the current one notifies nobody (the avatar URL set twice is
// fetched once). Notification walks a snapshot of the subscribers, so a handler may subscribe,
// unsubscribe or set the value again while it runs; each handler gets its own copy of the value.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace net {

template <typename T>
class ReactiveProperty {
 public:
  using Handler = std::function<void(const T&)>;
  using Token = std::size_t;

  ReactiveProperty() = default;
  explicit ReactiveProperty(T initial) : value_(std::move(initial)) {}
  ReactiveProperty(const ReactiveProperty&) = delete;
  ReactiveProperty& operator=(const ReactiveProperty&) = delete;

  const T& Value() const { return value_; }

  // Returns whether the value changed (and subscribers were told).
  bool Value(T value) {
    if (value == value_) return false;
    value_ = std::move(value);
    Notify();
    return true;
  }

  Token Subscribe(Handler handler) {
    const Token token = ++lastToken_;
    subscribers_.push_back(std::make_shared<Entry>(Entry{token, std::move(handler), true}));
    return token;
  }

  void Unsubscribe(Token token) {
    std::erase_if(subscribers_, [token](const std::shared_ptr<Entry>& e) {
      if (e->token != token) return false;
      e->alive = false;
      return true;
    });
  }

  void UnsubscribeAll() {
    for (auto& e : subscribers_)
      e->alive = false;
    subscribers_.clear();
  }

  std::size_t SubscriberCount() const { return subscribers_.size(); }

 private:
  struct Entry {
    Token token;
    Handler handler;
    bool alive;
  };

  void Notify() {
    const auto snapshot = subscribers_;
    for (const auto& e : snapshot) {
      if (!e->alive) continue;
      const T copy = value_;
      e->handler(copy);
    }
  }

  T value_{};
  std::vector<std::shared_ptr<Entry>> subscribers_;
  Token lastToken_ = 0;
};

}  // namespace net
