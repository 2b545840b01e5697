/*
 * Plays time-sorted items by running a single linear tween whose value is the elapsed time. Each
 * step passes through OnTime to ApplyUpTo, which brings every item that is due to its state at
 * that time and uses per-item flags to start and finish it once per loop. Finish and Stop both
 * move the callback out before calling it, so it may call Play again without its new callback
 * being lost.
 */
#include "platform/uikit/Transition.h"

#include <algorithm>

#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Component.h"

namespace uikit {

Transition::Transition(Component& owner, std::string name, std::vector<TransitionItem> items)
    : owner_(owner), name_(std::move(name)), items_(std::move(items)) {
  // ApplyUpTo stops at the first item that is not yet due, so it needs this order. The sort is
  // stable, so items with equal times keep their given order and the later one wins.
  std::stable_sort(
      items_.begin(), items_.end(),
      [](const TransitionItem& a, const TransitionItem& b) { return a.time < b.time; });
  states_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TransitionItem& item = items_[i];
    // The total is the latest end, not a sum: items at 0.5 for 1 s and at 1.2 for 0.1 s give 1.5.
    // A negative duration counts as zero.
    total_ = std::max(total_, item.time + std::max(0.0f, item.duration));
    Object* target = item.target.empty() ? &owner : owner.GetChild(item.target);
    states_[i].target = target;
    if (target != nullptr) states_[i].life = target->Life();
  }
}

Transition::~Transition() {
  // The tween's lambdas capture this, so it must not outlive the transition.
  tween_.Kill();
}

void Transition::ResetStates() {
  for (auto& s : states_) {
    s.started = false;
    s.done = false;
  }
}

void Transition::Play(int times, float delay, std::function<void()> onComplete) {
  // Restarting discards the earlier run's callback without calling it.
  if (playing_) {
    tween_.Kill();
    playing_ = false;
  }
  onComplete_ = std::move(onComplete);
  playing_ = true;
  ResetStates();
  lastT_ = 0;
  if (times == 0) times = 1;
  if (total_ <= 0) {
    // Only instant keys: set them (after the delay); played forever it stays "playing" until
    // stopped. A zero-length tween looping forever would never end a frame.
    auto settle = [this, times] {
      ApplyUpTo(0);
      if (times > 0) Finish();
    };
    if (delay <= 0) {
      // Runs inside Play, so the completion callback may fire before Play returns.
      settle();
    } else {
      tween_ = tween::Default().DelayedCall(delay, settle).SetUnscaled(unscaled_).SetLink(link_);
    }
    return;
  }
  // Going from 0 to total_ in total_ seconds without easing makes t the seconds into the loop;
  // each item applies its own ease.
  tween_ = tween::Default()
               .To<float>([] { return 0.0f; }, [this](float t) { OnTime(t); }, total_, total_)
               .SetEase(tween::Ease::Linear)
               .SetLoops(times < 0 ? tween::kForever : times)
               .SetDelay(std::max(0.0f, delay))
               .SetUnscaled(unscaled_)
               .SetLink(link_)
               .OnComplete([this] { Finish(); });
  // Puts the items at time zero in place now instead of at the engine's next update.
  if (delay <= 0) ApplyUpTo(0);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
  if (!playing_) return;
  playing_ = false;
  tween_.Kill();
  if (setToComplete) ApplyUpTo(total_);
  std::function<void()> callback = std::move(onComplete_);
  onComplete_ = nullptr;
  if (processCallback && callback) callback();
}

bool Transition::IsPlaying() const {
  return playing_;
}

void Transition::OnTime(float t) {
  // With a total of 1, a step from 0.95 to 0.05 first applies everything up to 1, then resets the
  // flags and applies 0.05.
  if (t < lastT_) {
    // A new loop began: finish the last one's items first.
    ApplyUpTo(total_);
    ResetStates();
  }
  lastT_ = t;
  ApplyUpTo(t);
}

void Transition::Finish() {
  ApplyUpTo(total_);
  // Cleared before the callback, so a Play from there starts afresh.
  playing_ = false;
  std::function<void()> callback = std::move(onComplete_);
  onComplete_ = nullptr;
  if (callback) callback();
}

namespace {

// Single values travel in x. Visible has no value to read, and ApplyUpTo handles it before calling
// this.
Vec2 Current(const Object& o, TransitionProperty p) {
  switch (p) {
    case TransitionProperty::Position:
      return o.Position();
    case TransitionProperty::Scale:
      return o.Scale();
    case TransitionProperty::Rotation:
      return {o.Rotation(), 0};
    case TransitionProperty::Alpha:
      return {o.Alpha(), 0};
    case TransitionProperty::Visible:
      break;
  }
  return {};
}

}  // namespace

void Transition::ApplyUpTo(float t) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TransitionItem& item = items_[i];
    if (item.time > t) break;
    Resolved& st = states_[i];
    if (st.done) continue;
    Object* target = st.life.expired() ? nullptr : st.target;
    if (target == nullptr) {
      st.done = true;
      continue;
    }
    if (item.property == TransitionProperty::Visible) {
      target->SetVisible(item.visible);
      st.done = true;
      continue;
    }
    if (!st.started) {
      st.started = true;
      // Taken once per loop, when the item starts, so without a given start it continues from what
      // earlier items left.
      st.from = item.hasFrom ? item.from : Current(*target, item.property);
    }
    // An item at 0.5 lasting 2 s has p = 0.5 at t = 1.5. A large step is clamped to 1, so an item
    // that was jumped over still reaches its end.
    const float p = item.duration > 0 ? std::min(1.0f, (t - item.time) / item.duration) : 1.0f;
    const float e = p >= 1.0f ? 1.0f : tween::Evaluate(item.ease, p);
    const Vec2 v{st.from.x + (item.to.x - st.from.x) * e, st.from.y + (item.to.y - st.from.y) * e};
    switch (item.property) {
      case TransitionProperty::Position:
        target->SetXY(v.x, v.y);
        break;
      case TransitionProperty::Scale:
        target->SetScale(v.x, v.y);
        break;
      case TransitionProperty::Rotation:
        target->SetRotation(v.x);
        break;
      case TransitionProperty::Alpha:
        target->SetAlpha(v.x);
        break;
      case TransitionProperty::Visible:
        break;
    }
    if (p >= 1.0f) st.done = true;
  }
}

}  // namespace uikit
