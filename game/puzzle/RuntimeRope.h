// RuntimeRope: the game's side of one rope object. It puts a level's layout on the rope
// between its head anchor and its end handle, listens (when the session asks after a drop) to
// the next contact report and takes the rope off the board when none of its particles touches
// another rope, then retracts it towards its head until it vanishes.
#pragma once

#include <memory>
#include <string>

#include "game/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/rope/Contact.h"
#include "platform/tween/Tween.h"

namespace rope {
class Blueprint;
class Solver;
}  // namespace rope
class ParticleAttachment;
class RopeActor;
class RopeCursor;
class RopeHandleControl;
class RopeSolver;

class RuntimeRope : public engine::Component {
 public:
  RopeActor* rope = nullptr;
  std::shared_ptr<const rope::Blueprint> blueprint;
  RopeCursor* cursor = nullptr;
  ParticleAttachment* attachmentStart = nullptr;
  ParticleAttachment* attachmentEnd = nullptr;
  std::string ropeName;
  RopeSolver* solver = nullptr;
  int ropeId = 0;
  RopeHandleControl* handle = nullptr;
  bool hasCollision = false;
  bool isRemove = false;
  bool isShou = false;

  // Closer than this (surface to surface) a rope touches another.
  static constexpr float kTouching = 0.01f;
  // Retraction speed, rest-length units a second.
  static constexpr float kShrinkSpeed = 7.5f;
  // A listening rope that still lies against another waits this many reports for it to slide
  // clear, then leaves anyway: it was asked because nothing holds it.
  static constexpr int kContactWait = 15;

  // The rope leaves the board (its hole is already free); the session counts it.
  core::Event<int> OnLeave;

  void ReSetRope(int ropeNum, int type);
  void AddParticleCollision();
  void RemoveParticleCollision();
  void ChangeMaterial(int id);
  void ChangeColor();
  bool IsListening() const { return listening_; }
  // Ends the load's lengthening at once: the board is settled before it is shown.
  void FinishLength();

  void Load(engine::Fields& fields) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Solver_OnParticleCollision(rope::Solver& solver, const std::vector<rope::Contact>& e);
  void RemoveRope();
  void ChangeRopeLength(float len);
  void Bind();

  bool listening_ = false;
  int reports_ = 0;      // reports seen since listening started
  float length_ = 0.0f;  // where the load's lengthening ends
  tween::Tween lengthTween_;
};
