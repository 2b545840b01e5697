// tween::TweenEngine: owns every running tween and advances them once per frame with
// Update(scaledDt, unscaledDt). It knows nothing of scene objects: a move, a scale or a UI
// fade is a tween between a getter and a setter the caller supplies, and a tween tied to an
// object carries that object as target (to kill by) or link (to die with it).
// Update is snapshot-safe: callbacks may start tweens (they begin with the next Update), kill
// any tween (a killed tween is skipped at once) or kill by target. An exception thrown by a
// getter, setter or callback is logged and stops only that tween.
// Default() is the game's engine, the one the runtime advances.
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/tween/Tween.h"

namespace tween {

template <typename T>
using Getter = std::function<T()>;
template <typename T>
using Setter = std::function<void(T)>;

namespace detail {

template <typename T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4>;

// What a tween animates: reads its start when the tween starts, writes the value for a
// progress (0 at the start, 1 at the end; back and elastic eases go beyond).
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void Startup() = 0;
  virtual void Apply(float progress) = 0;
};

template <Tweenable T>
class ValuePlugin final : public Plugin {
 public:
  ValuePlugin(Getter<T> get, Setter<T> set, T end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  void Startup() override { start_ = get_(); }
  void Apply(float p) override {
    // The ends are exact, whatever the arithmetic in between rounds to.
    if (p >= 1.0f) {
      set_(end_);
    } else if (p == 0.0f) {
      set_(start_);
    } else if constexpr (std::same_as<T, int>) {
      const double v = start_ + (static_cast<double>(end_) - start_) * static_cast<double>(p);
      set_(static_cast<int>(std::lround(v)));
    } else {
      set_(start_ + (end_ - start_) * p);
    }
  }

 private:
  Getter<T> get_;
  Setter<T> set_;
  T start_{};
  T end_;
};

}  // namespace detail

class TweenEngine {
 public:
  TweenEngine();
  // Remaining tweens are dropped without calling back.
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // From the getter's value when the tween starts to `end` in `duration` seconds. T follows
  // `end`: float, int (rounded to the nearest), glm::vec2, vec3 or vec4.
  template <detail::Tweenable T>
  Tween To(Getter<std::type_identity_t<T>> get, Setter<std::type_identity_t<T>> set, T end,
           float duration) {
    return Add(std::make_unique<detail::ValuePlugin<T>>(std::move(get), std::move(set), end),
               duration);
  }

  // A move along a linear path: from the getter's value when the tween starts through every
  // point in turn, at constant speed over the path's length. `resolution` is the sampling of
  // curved paths; a linear path is exact at any resolution and only checks it is positive.
  Tween Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::vector<glm::vec3> points,
             float duration, int resolution = 10);

  // Calls `callback` after `delay` seconds (a tween with nothing to animate).
  Tween DelayedCall(float delay, std::function<void()> callback);

  // Negative or NaN deltas count as 0. A call from inside a callback is ignored.
  void Update(float scaledDt, float unscaledDt);

  // Kill every active tween carrying the target; answers how many.
  int KillByTarget(const void* target, bool complete = false);
  int KillAll(bool complete = false);
  bool IsTweening(const void* target) const;
  int ActiveCount() const;

 private:
  Tween Add(std::unique_ptr<detail::Plugin> plugin, float duration);
  void Compact();
  // Kills the active tweens of `target`, or every active one for nullptr.
  int KillActive(const void* target, bool complete);

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  // Started during Update; they join the next one.
  std::vector<std::shared_ptr<detail::TweenState>> added_;
  bool updating_ = false;
};

TweenEngine& Default();

// The same calls on Default().
template <detail::Tweenable T>
Tween To(Getter<std::type_identity_t<T>> get, Setter<std::type_identity_t<T>> set, T end,
         float duration) {
  return Default().To<T>(std::move(get), std::move(set), end, duration);
}
inline Tween Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::vector<glm::vec3> points,
                  float duration, int resolution = 10) {
  return Default().Path(std::move(get), std::move(set), std::move(points), duration, resolution);
}
inline Tween DelayedCall(float delay, std::function<void()> callback) {
  return Default().DelayedCall(delay, std::move(callback));
}
inline int KillByTarget(const void* target, bool complete = false) {
  return Default().KillByTarget(target, complete);
}

}  // namespace tween
