/*
 * Forwards handle calls to the tween state through a weak pointer, locked just for the length of a
 * call, so a handle keeps no tween alive. Once the state is gone, setters do nothing and queries
 * answer false, 0 or null.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenState.h"

namespace tween {

bool Tween::IsActive() const {
  const auto s = state_.lock();
  return s && s->Active();
}

bool Tween::IsPlaying() const {
  const auto s = state_.lock();
  return s && s->Active() && !s->paused;
}

void Tween::Kill(bool complete) {
  const auto s = state_.lock();
  if (!s || s->dead) return;
  if (complete) {
    detail::Complete(*s);
  } else {
    // Only marks the state; the engine removes it when it next compacts its lists.
    s->dead = true;
  }
}

void Tween::Pause() {
  if (const auto s = state_.lock()) s->paused = true;
}

void Tween::Play() {
  if (const auto s = state_.lock()) s->paused = false;
}

Tween& Tween::SetEase(Ease ease) {
  if (const auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  const auto s = state_.lock();
  // A negative or NaN delay fails the comparison and becomes 0.
  if (s && !s->started) s->delay = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (const auto s = state_.lock()) {
    s->loops = count < 0 ? kForever : (count == 0 ? 1 : count);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (const auto s = state_.lock()) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetTarget(const void* target) {
  if (const auto s = state_.lock()) s->target = target;
  return *this;
}

Tween& Tween::SetLink(std::weak_ptr<const void> token) {
  if (const auto s = state_.lock()) {
    // Tells a tween without a link from one whose token has expired; an empty token counts as
    // expired.
    s->linked = true;
    s->link = std::move(token);
  }
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (const auto s = state_.lock()) s->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (const auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

float Tween::Duration() const {
  const auto s = state_.lock();
  return s ? s->duration : 0.0f;
}

const void* Tween::Target() const {
  const auto s = state_.lock();
  return s ? s->target : nullptr;
}

// Compares ownership rather than locked pointers, so handles to a released tween still match, and
// two empty handles are equal.
bool Tween::operator==(const Tween& other) const {
  return !state_.owner_before(other.state_) && !other.state_.owner_before(state_);
}

}  // namespace tween
