/*
 * Runs the tweens. Add wraps a plugin in a shared state and hands out a weak handle; Update passes
 * the listed states to Advance, which waits out the delay, turns elapsed time into a loop and a
 * position in it, eases that and has the plugin write the value. Nothing is erased during the
 * walk: a finished, killed or failed tween is marked dead, and Compact drops it afterwards and
 * takes in tweens added meanwhile.
 */
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include "platform/base/Guard.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/tween/TweenState.h"

namespace tween {
namespace detail {
namespace {

// Finish within float rounding of the end, so twelve 1/60 s frames make 0.2 s.
constexpr double kEndSlack = 1e-6;

// A throwing getter, setter or callback stops its own tween and nothing else.
template <typename F>
bool Guarded(TweenState& s, F&& f) {
  if (platform::Guarded(std::forward<F>(f), [] { return std::string("tween callback"); }))
    return true;
  s.dead = true;
  return false;
}

// Odd yoyo loops mirror the time before easing, so the way back retraces the same curve: loop 1 at
// local 0.25 evaluates the ease at 0.75.
float Progress(const TweenState& s, long long loop, double local) {
  float t = static_cast<float>(local);
  if (s.loopType == LoopType::Yoyo && loop % 2 != 0) t = 1.0f - t;
  return Evaluate(s.ease, t);
}

bool Apply(TweenState& s, float progress) {
  return Guarded(s, [&] { s.plugin->Apply(progress); });
}

bool CallUpdate(TweenState& s) {
  if (!s.onUpdate) return true;
  // Moved out while it runs so that it may replace itself; put back unless it did.
  auto callback = std::move(s.onUpdate);
  // A moved-from std::function has an unspecified value; clearing it lets the test below detect a
  // replacement.
  s.onUpdate = nullptr;
  const bool ok = Guarded(s, [&] { callback(); });
  if (!s.onUpdate) s.onUpdate = std::move(callback);
  return ok && !s.dead;
}

// The tween is marked dead and the callback taken out before it runs, so a Kill from inside
// returns early and it cannot run twice.
void Finish(TweenState& s) {
  s.dead = true;
  auto callback = std::move(s.onComplete);
  s.onComplete = nullptr;
  if (callback) Guarded(s, [&] { callback(); });
}

bool Start(TweenState& s) {
  s.started = true;
  return Guarded(s, [&] { s.plugin->Startup(); }) && !s.dead;
}

// Decides where a tween ends: a yoyo of 2 loops ends on loop 1, back at its start value, while
// completing a forever tween uses loop 0 and its end value.
long long FinalLoop(const TweenState& s) {
  return s.loops > 0 ? s.loops - 1 : 0;
}

}  // namespace

void Advance(TweenState& s, double dt) {
  if (s.dead || s.paused) return;
  if (!s.LinkAlive()) {
    s.dead = true;
    return;
  }
  if (!s.started) {
    s.delayElapsed += dt;
    if (s.delayElapsed < s.delay) return;
    // Time beyond the delay carries into the tween: a delay of 0.25 with 0.3 elapsed starts it
    // 0.05 s in.
    dt = s.delayElapsed - s.delay;
    if (!Start(s)) return;
  }
  s.elapsed += dt;

  const double d = s.duration;
  bool finished = false;
  long long loop = 0;
  double local = 1.0;
  if (d <= 0.0) {
    // A zero-length forever loop rests at its end value.
    finished = s.loops != kForever;
    loop = FinalLoop(s);
  } else if (s.loops != kForever && s.elapsed >= d * s.loops - kEndSlack) {
    finished = true;
    loop = FinalLoop(s);
  } else {
    // With d = 0.5, an elapsed 1.7 wraps to 0.7: loop 1 instead of loop 3, both odd, and local 0.4
    // either way.
    if (s.loops == kForever) s.elapsed = std::fmod(s.elapsed, 2.0 * d);  // keeps the yoyo parity
    loop = static_cast<long long>(std::floor(s.elapsed / d));
    local = std::clamp((s.elapsed - static_cast<double>(loop) * d) / d, 0.0, 1.0);
  }

  if (!Apply(s, Progress(s, loop, local)) || s.dead) return;
  if (!CallUpdate(s)) return;
  if (finished) Finish(s);
}

// Ignores pause, delay and remaining loops. An unstarted tween is started first, because the
// plugin needs its start value before Apply.
void Complete(TweenState& s) {
  if (s.dead) return;
  if (!s.LinkAlive()) {
    s.dead = true;
    return;
  }
  if (!s.started && !Start(s)) return;
  if (!Apply(s, Progress(s, FinalLoop(s), 1.0)) || s.dead) return;
  Finish(s);
}

namespace {

class NoPlugin final : public Plugin {
 public:
  void Startup() override {}
  void Apply(float) override {}
};

class PathPlugin final : public Plugin {
 public:
  PathPlugin(Getter<glm::vec3> get, Setter<glm::vec3> set, std::vector<glm::vec3> points)
      : get_(std::move(get)), set_(std::move(set)), points_(std::move(points)) {}

  // Must run once, before Apply, which reads lengths_. From (0,0,0) with points (3,0,0) and
  // (3,4,0), the running lengths become 0, 3, 7.
  void Startup() override {
    std::vector<glm::vec3> path;
    path.reserve(points_.size() + 1);
    path.push_back(get_());
    for (const glm::vec3& p : points_)
      path.push_back(p);
    points_ = std::move(path);
    lengths_.assign(points_.size(), 0.0f);
    for (std::size_t i = 1; i < points_.size(); ++i) {
      const glm::vec3 step = points_[i] - points_[i - 1];
      lengths_[i] =
          lengths_[i - 1] + std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    }
  }

  void Apply(float progress) override {
    const float total = lengths_.back();
    // A zero total also covers an empty point list, so the code below has a real segment to work
    // on. Overshooting eases stop at the path's ends.
    if (progress >= 1.0f || total <= 0.0f) {
      set_(points_.back());
      return;
    }
    if (progress <= 0.0f) {
      set_(points_.front());
      return;
    }
    const float at = progress * total;
    // Finds the first point farther along than at. With lengths 0, 3, 7, progress 0.5 gives at =
    // 3.5, i = 2 and f = 0.125, which is (3, 0.5, 0).
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), at);
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - lengths_.begin()),
                                                  1, points_.size() - 1);
    const float span = lengths_[i] - lengths_[i - 1];
    const float f = span > 0.0f ? (at - lengths_[i - 1]) / span : 1.0f;
    set_(points_[i - 1] + (points_[i] - points_[i - 1]) * f);
  }

 private:
  Getter<glm::vec3> get_;
  Setter<glm::vec3> set_;
  std::vector<glm::vec3> points_;
  std::vector<float> lengths_;
};

}  // namespace
}  // namespace detail

TweenEngine::TweenEngine() = default;

TweenEngine::~TweenEngine() {
  for (auto& s : tweens_)
    s->dead = true;
  for (auto& s : added_)
    s->dead = true;
}

Tween TweenEngine::Add(std::unique_ptr<detail::Plugin> plugin, float duration) {
  auto state = std::make_shared<detail::TweenState>();
  state->plugin = std::move(plugin);
  state->duration = duration > 0.0f ? duration : 0.0f;
  Tween handle(state);
  (updating_ ? added_ : tweens_).push_back(std::move(state));
  return handle;
}

Tween TweenEngine::Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::vector<glm::vec3> points,
                        float duration, int resolution) {
  assert(resolution > 0 && "a path needs a positive resolution");
  (void)resolution;
  return Add(
      std::make_unique<detail::PathPlugin>(std::move(get), std::move(set), std::move(points)),
      duration);
}

// The delay is stored as the duration, not through SetDelay, so zero or less calls back at the
// next Update, not immediately.
Tween TweenEngine::DelayedCall(float delay, std::function<void()> callback) {
  Tween t = Add(std::make_unique<detail::NoPlugin>(), delay);
  t.SetEase(Ease::Linear).OnComplete(std::move(callback));
  return t;
}

void TweenEngine::Update(float scaledDt, float unscaledDt) {
  if (updating_) {
    platform::Log::Warning("tween update called from inside a tween callback; ignored");
    return;
  }
  // Argument order matters: std::max returns its first argument when the comparison is false, so
  // NaN gives 0.
  const double scaled = std::max(0.0f, scaledDt);
  const double unscaled = std::max(0.0f, unscaledDt);
  updating_ = true;
  // Nothing is appended to tweens_ while updating, so indices stay valid.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    detail::TweenState& s = *tweens_[i];
    detail::Advance(s, s.unscaled ? unscaled : scaled);
  }
  updating_ = false;
  Compact();
}

void TweenEngine::Compact() {
  std::erase_if(tweens_, [](const auto& s) { return s->dead; });
  for (auto& s : added_) {
    if (!s->dead) tweens_.push_back(std::move(s));
  }
  added_.clear();
}

int TweenEngine::KillActive(const void* target, bool complete) {
  // A completion may start or kill tweens: walk a snapshot.
  std::vector<std::shared_ptr<detail::TweenState>> hits;
  for (const auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list) {
      if (s->Active() && (target == nullptr || s->target == target)) hits.push_back(s);
    }
  }
  int killed = 0;
  for (const auto& s : hits) {
    // An earlier completion in this walk may have killed it; it is then not counted.
    if (s->dead) continue;
    ++killed;
    if (complete) {
      detail::Complete(*s);
    } else {
      s->dead = true;
    }
  }
  // During Update an erase would shift the indices being walked, so removal is left to Update's
  // own Compact.
  if (!updating_) Compact();
  return killed;
}

int TweenEngine::KillByTarget(const void* target, bool complete) {
  // KillActive takes null to mean every active tween, so null must stop here.
  if (target == nullptr) return 0;
  return KillActive(target, complete);
}

int TweenEngine::KillAll(bool complete) {
  return KillActive(nullptr, complete);
}

bool TweenEngine::IsTweening(const void* target) const {
  for (const auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list) {
      // Null is not special here: it matches active tweens that have no target.
      if (s->Active() && s->target == target) return true;
    }
  }
  return false;
}

int TweenEngine::ActiveCount() const {
  int n = 0;
  for (const auto* list : {&tweens_, &added_}) {
    for (const auto& s : *list)
      n += s->Active() ? 1 : 0;
  }
  return n;
}

TweenEngine& Default() {
  // Never destroyed: objects torn down at exit may still kill their tweens.
  static TweenEngine* const engine = new TweenEngine();
  return *engine;
}

namespace {
const platform::ResetOnStop killOnStop([] { Default().KillAll(); },
                                       platform::ProcessStatics::Stage::Services);
}  // namespace

}  // namespace tween
