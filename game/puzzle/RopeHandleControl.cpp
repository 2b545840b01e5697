/*
 * Turns presses on the board's holes into handle moves. Press lifts a seated handle or sends the
 * lifted one to an empty hole, Hold drags it sideways, and Release drops it over a hole. The moves
 * run as tweens, and Update ignores input while isMoving is set. Each hole's HandlePoint records
 * who sits in it; a carried handle is in none, so currHandle holds it, lastHit remembers where it
 * came from and dropHole_ where it is heading. Listeners hear of the move through the On...
 * events.
 */
#include "game/puzzle/RopeHandleControl.h"

#include <algorithm>
#include <cmath>

#include "game/host/AdControl.h"
#include "game/puzzle/Gang.h"
#include "game/puzzle/HandlePin.h"
#include "game/puzzle/HandlePoint.h"
#include "game/state/MyGameInfo.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/ProcessStatics.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Root.h"

namespace {

const platform::ResetOnStop resetTouchOverUI([] { RopeHandleControl::touchOverUI = nullptr; });

bool TouchOverUI() {
  if (RopeHandleControl::touchOverUI) return RopeHandleControl::touchOverUI();
  return uikit::Root::Main().IsTouchOverUI();
}
}  // namespace

void RopeHandleControl::CheckHandle() {
  for (engine::Transform* p : points) {
    if (HandlePoint* hp = PointOf(p)) hp->handle = nullptr;
  }
}

// Frees only the holes whose handle has become inactive, where CheckHandle empties them all.
void RopeHandleControl::CheckHandle2() {
  for (engine::Transform* p : points) {
    HandlePoint* hp = PointOf(p);
    if (hp && hp->handle && !hp->handle->gameObject().activeInHierarchy()) hp->handle = nullptr;
  }
}

void RopeHandleControl::SetHeadPoints(int num) {
  auto found = gang ? gang->GetPoints(num) : std::nullopt;
  pointsPos = found ? std::move(*found) : std::vector<glm::vec3>{};
}

// Leaves a single hole open to presses; an id outside the list closes them all. OpenPoints undoes
// it.
void RopeHandleControl::SetPointCollider(int id) {
  restricted_ = true;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    if (auto* c = points[i]->gameObject().GetComponent<engine::BoxCollider>()) c->enabled(i == id);
  }
}

void RopeHandleControl::OpenPoints() {
  restricted_ = false;
  for (engine::Transform* p : points) {
    if (auto* c = p->gameObject().GetComponent<engine::BoxCollider>()) c->enabled(true);
  }
}

void RopeHandleControl::ChangePin(int id) {
  for (engine::Transform* end : ends) {
    if (auto* pin = end->gameObject().GetComponent<HandlePin>()) pin->ChangePin(id);
  }
}

// Snaps a rope's end to the nearest hole less than 10 units away, or to the first hole if none is
// that near. On equal distances the earlier hole wins. Occupancy is not checked: an end seated
// later on the same hole replaces the earlier entry. An empty points list throws.
void RopeHandleControl::SeatHandle(int rope) {
  engine::Transform* end = End(rope);
  const glm::vec3 at = end->position();
  engine::Transform* best = nullptr;
  float bestDistance = 10.0f;
  for (engine::Transform* p : points) {
    const float d = glm::distance(p->position(), at);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  if (!best) best = points.at(0);
  end->position(best->position());
  if (HandlePoint* hp = PointOf(best)) hp->handle = end;
}

int RopeHandleControl::HoleOf(int rope) const {
  const engine::Transform* end = End(rope);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const HandlePoint* hp = PointOf(points[i]);
    if (hp && hp->handle == end) return static_cast<int>(i);
  }
  // During a drop no HandlePoint lists the handle yet, and OnDown is raised before it does. The
  // target hole answers here, so listeners already get the new hole; a handle that is merely
  // lifted gives -1.
  if (dropHole_ && currHandle && &currHandle->transform() == end) {
    const auto it = std::find(points.begin(), points.end(), dropHole_);
    if (it != points.end()) return static_cast<int>(it - points.begin());
  }
  return -1;
}

// Moves a seated handle to an empty hole without any touch. Every check comes before the first
// change, so a false result leaves the board as it was.
bool RopeHandleControl::SendBack(int rope, int hole) {
  if (isMoving || currHandle || hole < 0 || hole >= static_cast<int>(points.size())) return false;
  engine::Transform* target = points[static_cast<std::size_t>(hole)];
  HandlePoint* to = PointOf(target);
  const int from = HoleOf(rope);
  if (!to || to->handle || from < 0) return false;
  engine::Rigidbody* body = End(rope)->gameObject().GetComponent<engine::Rigidbody>();
  if (!body) return false;
  currHandle = body;
  lastHit = points[static_cast<std::size_t>(from)];
  PointOf(lastHit)->handle = nullptr;
  // isMoving stays set between the lift and the travel, so no press can cut in.
  Lift([this, target] { MoveTo(target); });
  return true;
}

// Drops the move without seating the handle. Its old hole was emptied at the lift and is not
// refilled here, so the handle must be seated again before HoleOf can find it.
void RopeHandleControl::EndMove() {
  moveTween_.Kill(false);
  moveTween_ = {};
  dropHole_ = nullptr;
  currHandle = nullptr;
  canDraw = false;
  lastHit = nullptr;
  buttonUp = false;
}

void RopeHandleControl::Load(engine::Fields& fields) {
  fields.Get("ends", ends);
  fields.Get("heads", heads);
  fields.Get("points", points);
  fields.Get("moveSpeed", moveSpeed);
  fields.Get("gang", gang);
}

void RopeHandleControl::Update() {
  if (isMoving) return;
  if (engine::Input::GetMouseButtonDown(0)) {
    if (TouchOverUI()) return;
    if (!Press()) return;
  }
  if (engine::Input::GetMouseButton(0)) {
    if (TouchOverUI()) return;
    Hold();
  }
  if (engine::Input::GetMouseButtonUp(0) && currHandle) Release();
}

void RopeHandleControl::OnDestroy() {
  // The tween's callbacks capture this, so it must not outlive the component.
  moveTween_.Kill(false);
  OnGone();
}

bool RopeHandleControl::Press() {
  canDraw = false;
  engine::Transform* hole = HitHole();
  if (!hole && restricted_) OnRefused();
  if (hole) {
    HandlePoint* hp = PointOf(hole);
    if (!hp->handle) {
      // False ends Update for this frame, so neither Hold nor Release runs after a press that
      // picked nothing up.
      if (!currHandle) return false;
      if (hole == lastHit) {
        MoveDown(hole);
      } else {
        MoveTo(hole);
      }
    } else {
      if (!currHandle) {
        currHandle = hp->handle->gameObject().GetComponent<engine::Rigidbody>();
        if (!currHandle) return false;
        MoveUp();
        // Emptied only after MoveUp, so its OnHintStep listeners still see the handle in this
        // hole.
        hp->handle = nullptr;
        lastHit = hole;
      } else if (hp->handle == &currHandle->transform()) {
        MoveDown(hole);
      }
      if (currHandle) {
        engine::Camera* cam = engine::Camera::main();
        const glm::vec3 pos = currHandle->position();
        // Keeps the handle's screen depth and its offset from the pointer, so the drag does not
        // jump to put its centre under the finger.
        _vec3TargetScreenSpace = cam->WorldToScreenPoint(pos);
        const glm::vec3 mouse = engine::Input::mousePosition();
        _vec3MouseScreenSpace = glm::vec3(mouse.x, mouse.y, _vec3TargetScreenSpace.z);
        _vec3Offset = pos - cam->ScreenToWorldPoint(_vec3MouseScreenSpace);
      }
    }
  }
  buttonUp = false;
  return true;
}

void RopeHandleControl::Hold() {
  if (!currHandle || !canDraw) return;
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const glm::vec3 mouse = engine::Input::mousePosition();
  _vec3MouseScreenSpace = glm::vec3(mouse.x, mouse.y, _vec3TargetScreenSpace.z);
  _vec3TargetWorldSpace = cam->ScreenToWorldPoint(_vec3MouseScreenSpace) + _vec3Offset;
  const glm::vec3 pos = currHandle->position();
  // Only x follows the pointer; the lifted height and depth stay.
  const glm::vec3 goal(_vec3TargetWorldSpace.x, pos.y, pos.z);
  // Covers a share of the remaining gap each frame: at moveSpeed 10 and a 0.02 s frame, a fifth of
  // it. The clamp stops a long frame from overshooting.
  const float t = std::clamp(engine::Time::deltaTime() * moveSpeed, 0.0f, 1.0f);
  currHandle->MovePosition(pos + (goal - pos) * t);
}

void RopeHandleControl::Release() {
  if (engine::Transform* hole = HitHole()) {
    HandlePoint* hp = PointOf(hole);
    if (!hp->handle && hole != lastHit) {
      // MoveDown comes first because it sets dropHole_, which lets OnMove listeners read the new
      // hole. Here OnMove is raised as the drop starts; in MoveTo it waits for the landing.
      MoveDown(hole);
      OnMove();
      OnHintStep();
    } else if (hp->handle) {
      // An occupied hole refuses the handle, which returns to where it was lifted. Released over
      // no hole, it stays up and waits for the next press.
      MoveDown(lastHit);
    }
  }
  buttonUp = true;
}

void RopeHandleControl::MoveUp() {
  Lift([this] {
    if (!buttonUp) {
      canDraw = true;
      isMoving = false;
    }
  });
  // SendBack calls Lift directly, so its lift raises no hint step and no vibration.
  OnHintStep();
  Shake();
}

void RopeHandleControl::Lift(std::function<void()> up) {
  isMoving = true;
  canDraw = false;
  engine::Rigidbody* body = currHandle;
  const glm::vec3 goal = body->position() + glm::vec3(0.0f, 0.6f, -1.0f);
  moveTween_ = tween::To<glm::vec3>([body] { return body->position(); },
                                    [body](glm::vec3 v) { body->MovePosition(v); }, goal, 0.2f)
                   .SetEase(tween::Ease::Linear)
                   .SetTarget(this)
                   .OnComplete(std::move(up));
  // A short sound over the music: the music channel would loop it in place of "bg".
  audio::Player().PlaySound("xuanz", 1.0f, 0.0f);
}

void RopeHandleControl::MoveDown(engine::Transform* hole) {
  if (!currHandle || !hole) return;
  isMoving = true;
  dropHole_ = hole;
  engine::Transform* handle = &currHandle->transform();
  moveTween_ =
      tween::To<glm::vec3>([handle] { return handle->position(); },
                           [handle](glm::vec3 v) { handle->position(v); }, hole->position(), 0.2f)
          .SetEase(tween::Ease::Linear)
          .SetTarget(this)
          .OnComplete([this, hole, handle] {
            OnDown();
            if (HandlePoint* hp = PointOf(hole)) hp->handle = handle;
            dropHole_ = nullptr;
            currHandle = nullptr;
            isMoving = false;
            Shake();
          });
}

void RopeHandleControl::MoveTo(engine::Transform* hole) {
  engine::Rigidbody* body = currHandle;
  const glm::vec3 from = body->position();
  const glm::vec3 to = hole->position();
  // Travel time grows with the sideways distance, 0.2 s per unit: 3 units take 0.6 s. With no
  // sideways distance the plain drop is used.
  const float duration = std::fabs(from.x - to.x) * 0.2f;
  if (duration == 0.0f) {
    MoveDown(hole);
    return;
  }
  isMoving = true;
  dropHole_ = hole;
  OnMoving();
  engine::Transform* handle = &body->transform();
  moveTween_ = tween::Path([body] { return body->position(); },
                           [body](glm::vec3 v) { body->MovePosition(v); },
                           {glm::vec3(to.x, from.y, from.z), to}, duration, 10)
                   .SetTarget(this)
                   .OnComplete([this, hole, handle] {
                     OnDown();
                     OnMove();
                     OnHintStep();
                     if (HandlePoint* hp = PointOf(hole)) hp->handle = handle;
                     dropHole_ = nullptr;
                     currHandle = nullptr;
                     isMoving = false;
                     Shake();
                   });
}

engine::Transform* RopeHandleControl::HitHole() const {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return nullptr;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::mousePosition()), hit))
    return nullptr;
  engine::Transform& t = hit.transform();
  // Both the tag and a HandlePoint are required, which is why Press and Release use PointOf on the
  // result without a null check.
  if (!t.gameObject().CompareTag("Handle") || !PointOf(&t)) return nullptr;
  return &t;
}

HandlePoint* RopeHandleControl::PointOf(engine::Transform* hole) {
  return hole ? hole->gameObject().GetComponent<HandlePoint>() : nullptr;
}

void RopeHandleControl::Shake() const {
  if (MyGameInfo::Instance().IsVibrator() == 1) AdControl::Instance().CallShake();
}
