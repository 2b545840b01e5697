// Util::Singleton<T>: the single instance of a manager class, created on first use.
// Creation takes a class-wide lock with a second check, so two racing threads make one
// instance; Init() runs right after construction (a base constructor cannot dispatch it).
// Depose() forgets the instance so tests can start clean; DeposeAll() forgets every live
// instance, newest first, as a process that is killed and started again would (a stop of the
// game runs it through platform::ProcessStatics).
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/ProcessStatics.h"

namespace Util {

namespace detail {

struct SingletonRegistry {
  std::mutex mutex;
  std::vector<void (*)()> deposers;  // in order of creation
};

inline SingletonRegistry& Registry() {
  static SingletonRegistry registry;
  return registry;
}

inline void Remember(void (*depose)()) {
  SingletonRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (std::find(r.deposers.begin(), r.deposers.end(), depose) == r.deposers.end())
    r.deposers.push_back(depose);
}

}  // namespace detail

// Forgets every instance, newest first. A destructor that makes an instance again (it asks a
// manager for something) has it forgotten too.
inline void DeposeAll() {
  detail::SingletonRegistry& r = detail::Registry();
  for (;;) {
    void (*depose)() = nullptr;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      if (r.deposers.empty()) return;
      depose = r.deposers.back();
      r.deposers.pop_back();
    }
    depose();
  }
}

namespace detail {
// A stop of the game forgets the managers first: their teardown may still use the rest.
inline const platform::ResetOnStop deposeOnStop([] { DeposeAll(); },
                                                platform::ProcessStatics::Stage::Managers);
}  // namespace detail

template <typename T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() = default;

  static T& Instance() {
    // The first check reads an atomic: a plain pointer read beside another thread's write
    // would be a data race.
    T* current = current_.load(std::memory_order_acquire);
    if (current == nullptr) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!instance_) {
        instance_ = std::unique_ptr<T>(new T());
        // Published before Init(), so Init() may itself ask for the instance.
        current_.store(instance_.get(), std::memory_order_release);
        detail::Remember(&Singleton<T>::Depose);
        instance_->Init();
      }
      current = instance_.get();
    }
    return *current;
  }

  static bool HasInstance() { return current_.load(std::memory_order_acquire) != nullptr; }

  static void Depose() {
    std::lock_guard<std::mutex> lock(mutex_);
    current_.store(nullptr, std::memory_order_release);
    instance_.reset();
  }

 protected:
  Singleton() = default;
  virtual void Init() {}

 private:
  static inline std::unique_ptr<T> instance_;
  static inline std::atomic<T*> current_{nullptr};
  static inline std::mutex mutex_;
};

}  // namespace Util
