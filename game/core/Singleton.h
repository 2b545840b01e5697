// Util::Singleton<T>: the single instance of a manager class, created on first use.
// Creation takes a class-wide lock with a second check, so two racing threads make one
// instance; Init() runs right after construction (a base constructor cannot dispatch it).
// Depose() forgets the instance so tests can start clean.
#pragma once

#include <memory>
#include <mutex>

namespace Util {

template <typename T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() = default;

  static T& Instance() {
    T* current = instance_.get();
    if (current == nullptr) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!instance_) {
        instance_ = std::unique_ptr<T>(new T());
        instance_->Init();
      }
      current = instance_.get();
    }
    return *current;
  }

  static bool HasInstance() { return instance_ != nullptr; }

  static void Depose() {
    std::lock_guard<std::mutex> lock(mutex_);
    instance_.reset();
  }

 protected:
  Singleton() = default;
  virtual void Init() {}

 private:
  static inline std::unique_ptr<T> instance_;
  static inline std::mutex mutex_;
};

}  // namespace Util
