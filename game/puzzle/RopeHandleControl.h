// RopeHandleControl: turns the pointer into handle moves. A press on an occupied hole lifts
// its handle; while that press is held the handle follows the pointer along x; a release over
// a free hole drops it there, a tap on a free hole glides it over. Every finished drop raises
// OnDown (also a handle put back into its own hole), every move to another hole OnMove, and a
// glide's start OnMoving. While `isMoving` is set (a move tween runs, or the board is locked)
// input is ignored, so one handle moves at a time.
#pragma once

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/tween/Tween.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine
class Gang;
class HandlePoint;

class RopeHandleControl : public engine::Component {
 public:
  // Whether the touch is over the UI; unset, the UI toolkit's main root answers.
  static inline std::function<bool()> touchOverUI;

  core::Event<> OnDown;
  core::Event<> OnMove;
  core::Event<> OnMoving;
  // A step the tutorial follows: a lift, or a handle sent to another hole.
  core::Event<> OnHintStep;
  // A press the open holes do not allow (the tutorial keeps one open): show the way again.
  core::Event<> OnRefused;
  // The board is going with its scene.
  core::Event<> OnGone;

  std::vector<engine::Transform*> ends;
  std::vector<engine::Transform*> heads;
  std::vector<engine::Transform*> points;
  float moveSpeed = 1.0f;
  Gang* gang = nullptr;

  engine::Rigidbody* currHandle = nullptr;
  bool canDraw = false;
  glm::vec3 _vec3TargetScreenSpace{0.0f};
  glm::vec3 _vec3TargetWorldSpace{0.0f};
  glm::vec3 _vec3MouseScreenSpace{0.0f};
  glm::vec3 _vec3Offset{0.0f};
  engine::Transform* lastHit = nullptr;
  bool buttonUp = false;
  std::vector<glm::vec3> pointsPos;
  bool isMoving = false;

  void CheckHandle();
  void CheckHandle2();
  void SetHeadPoints(int num);
  void SetPointCollider(int id);
  void OpenPoints();
  // Some holes take no touches (SetPointCollider).
  bool Restricted() const { return restricted_; }
  void ChangePin(int id);

  // Ends a move in progress: its tweens stop without calling back and no handle stays
  // lifted. A level load calls it before it seats the handles again.
  void EndMove();

  // What a rope asks of the board, by rope id.
  engine::Transform* Head(int rope) const { return heads.at(static_cast<std::size_t>(rope)); }
  engine::Transform* End(int rope) const { return ends.at(static_cast<std::size_t>(rope)); }
  glm::vec3 AnchorPoint(int rope) const { return pointsPos.at(static_cast<std::size_t>(rope)); }
  // Seats the rope's end handle in the hole nearest to it (within 10; else hole 0).
  void SeatHandle(int rope);
  // The hole the rope's handle sits in, or is being dropped into; -1 while it is lifted.
  int HoleOf(int rope) const;
  // Lifts the rope's handle and glides it to the free `hole`, as a player's tap would (an
  // undo); false while a move runs or when the hole is taken.
  bool SendBack(int rope, int hole);

  void Load(engine::Fields& fields) override;
  void Update() override;
  void OnDestroy() override;

 private:
  // False when nothing more happens this frame.
  bool Press();
  void Hold();
  void Release();
  void MoveUp();
  // The lifted handle's 0.2 s rise, `up` at its end.
  void Lift(std::function<void()> up);
  void MoveDown(engine::Transform* hole);
  void MoveTo(engine::Transform* hole);
  // The hole under the pointer (a collider tagged "Handle"), or null.
  engine::Transform* HitHole() const;
  static HandlePoint* PointOf(engine::Transform* hole);
  void Shake() const;

  tween::Tween moveTween_;
  engine::Transform* dropHole_ = nullptr;  // the hole of the drop in progress
  bool restricted_ = false;
};
