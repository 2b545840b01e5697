// uikit::Transition: an authored animation of a component's children, played by name. Each
// item animates one child (or the component itself) from a start time for a duration: its
// position, scale, rotation or alpha along an ease, or sets its visibility at an instant.
// Play runs it once, n times or forever (times < 0), after a delay, and calls the completion
// callback after the last loop (the callback may play it again). Stop jumps to the end state
// by default and drops the callback. The clock is the game's tween engine, scaled time unless
// told otherwise; a transition destroyed with its component simply stops.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tween/Ease.h"
#include "platform/tween/Link.h"
#include "platform/tween/Tween.h"
#include "platform/uikit/Geometry.h"

namespace uikit {

class Component;
class Object;

enum class TransitionProperty { Position, Scale, Rotation, Alpha, Visible };

struct TransitionItem {
  float time = 0;
  float duration = 0;
  std::string target;  // child name; empty for the component itself
  TransitionProperty property = TransitionProperty::Position;
  Vec2 from;  // single-valued properties use x
  Vec2 to;
  bool hasFrom = true;  // false: start from the value the target has when the item starts
  bool visible = true;
  tween::Ease ease = tween::kDefaultEase;
};

class Transition {
 public:
  // Targets are resolved now; an item naming no child is skipped (the package loader refuses
  // such files, so this only guards hand-built transitions).
  Transition(Component& owner, std::string name, std::vector<TransitionItem> items);
  ~Transition();
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  const std::string& Name() const { return name_; }
  Component& Owner() const { return owner_; }
  const std::vector<TransitionItem>& Items() const { return items_; }
  float TotalDuration() const { return total_; }

  void Play(std::function<void()> onComplete = {}) { Play(1, 0.0f, std::move(onComplete)); }
  // times < 0 plays forever. Playing a playing transition restarts it.
  void Play(int times, float delay, std::function<void()> onComplete = {});
  void Stop(bool setToComplete = true, bool processCallback = false);
  bool IsPlaying() const;

  void SetIgnoreTimeScale(bool ignore) { unscaled_ = ignore; }
  bool IgnoreTimeScale() const { return unscaled_; }

 private:
  struct Resolved {
    Object* target = nullptr;
    std::weak_ptr<void> life;
    bool started = false;
    bool done = false;
    Vec2 from;
  };

  void ResetStates();
  void ApplyUpTo(float t);
  void OnTime(float t);
  void Finish();

  Component& owner_;
  std::string name_;
  std::vector<TransitionItem> items_;
  std::vector<Resolved> states_;
  float total_ = 0;
  float lastT_ = 0;
  bool unscaled_ = false;
  bool playing_ = false;
  tween::Tween tween_;
  tween::Link link_;
  std::function<void()> onComplete_;
};

}  // namespace uikit
