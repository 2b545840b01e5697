// Persisted<T>: one value of the player record, kept in the default save's preferences under
// its key. `info.Golds()` reads it (the default when the key holds nothing of its kind),
// `info.Golds(12.5f)` writes it: one committed statement, or part of the batch running
// (SaveFile::Batch), after which the owner's on-set hook runs with the new and the previous
// value. The kind follows T: int and float as themselves, dates as "yyyy-MM-dd HH:mm:ss" text
// (a stored date that does not parse reads as the default, with a warning).
// The save is looked up on every access, so the record follows a swapped default save.
#pragma once

#include <functional>
#include <utility>

#include "platform/base/DateTime.h"

namespace store {
class Preferences;
}

namespace persisted {
store::Preferences& Prefs();
int Read(const char* key, int fallback);
float Read(const char* key, float fallback);
platform::DateTime Read(const char* key, platform::DateTime fallback);
void Write(const char* key, int value);
void Write(const char* key, float value);
void Write(const char* key, platform::DateTime value);
}  // namespace persisted

template <typename T>
class Persisted {
 public:
  using OnSet = std::function<void(T value, T previous)>;

  Persisted(const char* key, T fallback, OnSet onSet = {})
      : key_(key), fallback_(fallback), onSet_(std::move(onSet)) {}
  Persisted(const Persisted&) = delete;
  Persisted& operator=(const Persisted&) = delete;

  T operator()() const { return persisted::Read(key_, fallback_); }
  void operator()(T value) {
    if (!onSet_) {
      persisted::Write(key_, value);
      return;
    }
    const T previous = (*this)();
    persisted::Write(key_, value);
    onSet_(value, previous);
  }

  const char* key() const { return key_; }
  T fallback() const { return fallback_; }

 private:
  const char* key_;
  T fallback_;
  OnSet onSet_;
};
