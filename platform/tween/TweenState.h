// Internal to the tween library: the state behind a handle and the steps that move it.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/TweenEngine.h"

namespace tween::detail {

struct TweenState {
  std::unique_ptr<Plugin> plugin;
  float duration = 0.0f;
  Ease ease = kDefaultEase;
  float delay = 0.0f;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  const void* target = nullptr;
  bool linked = false;
  std::weak_ptr<const void> link;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;

  double delayElapsed = 0.0;
  double elapsed = 0.0;
  bool started = false;
  bool paused = false;
  // Finished or killed: never touched again.
  bool dead = false;

  bool LinkAlive() const { return !linked || !link.expired(); }
  bool Active() const { return !dead && LinkAlive(); }
};

void Advance(TweenState& s, double dt);
// Jump to the end value and complete (Kill with completion).
void Complete(TweenState& s);

}  // namespace tween::detail
