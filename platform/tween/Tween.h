// tween::Tween: a weak handle to one running tween. Every call on a finished, killed or empty
// handle is a harmless no-op, and IsActive/IsPlaying then answer false: a handle never
// dangles. Settings are chained right after creation (the start value is read when the tween
// starts, after its delay), the way tween libraries are used:
//   engine.To(get, set, 1.0f, 0.3f).SetEase(Ease::OutBounce).SetUnscaled(true).OnComplete(f);
// A killed tween never calls back, unless it is killed with completion: then it jumps to its
// end value and runs its completion once.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/Link.h"

namespace tween {

enum class LoopType {
  Restart,  // every loop runs again from the start value
  Yoyo,     // loops alternate forwards and backwards
};

inline constexpr int kForever = -1;

namespace detail {
struct TweenState;
}

class Tween {
 public:
  Tween() = default;

  // Still running (possibly paused or waiting out its delay).
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  void Kill(bool complete = false);
  void Pause();
  void Play();

  Tween& SetEase(Ease ease);
  // Only before the tween has started.
  Tween& SetDelay(float seconds);
  // count 1 plays once; kForever (any negative count) repeats until killed.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // Advance by the unscaled frame delta: runs on while the game's time scale is 0.
  Tween& SetUnscaled(bool unscaled = true);
  // Tag for TweenEngine::KillByTarget; never dereferenced.
  Tween& SetTarget(const void* target);
  // The tween dies silently once the token has expired (an expired token kills it at once).
  Tween& SetLink(std::weak_ptr<const void> token);
  Tween& SetLink(const Link& link) { return SetLink(link.Token()); }
  // After every step that set a value, completion included.
  Tween& OnUpdate(std::function<void()> callback);
  // Once, after the last loop; the tween is no longer active while it runs.
  Tween& OnComplete(std::function<void()> callback);

  float Duration() const;
  const void* Target() const;
  // Same tween.
  bool operator==(const Tween& other) const;

 private:
  friend class TweenEngine;
  explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace tween
