/*
 * Steps a pointing hand along a list of holes, taken from a live path if there is one and else
 * from the current level's list. Next moves the hand and opens the hole it points at; Shake
 * answers a refused press. Start hooks both to the board and shows the first hole, so handle and
 * path must be set before it runs.
 */
#include "game/puzzle/Hint.h"

#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"
#include "platform/tween/TweenEngine.h"

const std::vector<int>& Hint::Sequence() const {
  static const std::vector<int> none;
  if (!path.empty()) return path;
  switch (MyGameInfo::Instance().currLevel()) {
    case 1:
      return level1;
    case 2:
      return level2;
    case 3:
      return level3;
    default:
      return none;
  }
}

void Hint::Next() {
  const std::vector<int>* sequence = &Sequence();
  if (sequence->empty() || !handle) return;
  if (id >= static_cast<int>(sequence->size())) {
    // Used up: a rope still resting on another must not leave a single usable hole.
    handle->OpenPoints();
    return;
  }
  const int h = (*sequence)[static_cast<std::size_t>(id)];
  if (h < 0 || h >= static_cast<int>(handle->points.size())) return;
  // A shake still running would write its old position back over the new one.
  shake_.Kill(false);
  at_ = handle->points[static_cast<std::size_t>(h)]->position() + kOverHole;
  transform().position(at_);
  handle->SetPointCollider(h);
  id += 1;
}

void Hint::Shake() {
  if (shake_.IsPlaying()) return;
  engine::Transform* t = &transform();
  t->position(at_);
  shake_ = tween::To<glm::vec3>([t] { return t->position(); }, [t](glm::vec3 v) { t->position(v); },
                                at_ + glm::vec3(0.09f, 0.0f, 0.0f), 0.05f)
               .SetEase(tween::Ease::Linear)
               .SetLoops(6, tween::LoopType::Yoyo)
               .SetLink(link_);
}

void Hint::Load(engine::Fields& fields) {
  fields.Get("level1", level1);
  fields.Get("level2", level2);
  fields.Get("level3", level3);
}

void Hint::Start() {
  engine::Transform* t = &transform();
  tween::To<glm::vec3>([t] { return t->localScale(); }, [t](glm::vec3 v) { t->localScale(v); },
                       glm::vec3(0.8f), 1.0f)
      .SetEase(tween::Ease::Linear)
      .SetLoops(tween::kForever, tween::LoopType::Restart)
      .SetLink(link_);
  if (handle) {
    handle->OnRefused.Add(this, &Hint::Shake);
    // The board may go before the hand when the scene unloads.
    handle->OnGone.Add(this, &Hint::ForgetBoard);
  }
  Next();
}

void Hint::OnDestroy() {
  if (handle) {
    handle->OnRefused.RemoveOwner(this);
    handle->OnGone.RemoveOwner(this);
  }
  // The tweens' lambdas hold this object's transform, so they must end with it.
  link_.Expire();
}
