// rope::Solver: position-based rope dynamics in the small-steps style. Each Step(dt) runs
// `substeps` substeps of one iteration: gravity, damping and a velocity cap; stretch with zero
// compliance, compliant bending, long-range tethers to the pinned particles; board colliders
// (a plane and boxes) with friction; capsule collision between ropes of different phases, from
// pairs found once per step by a spatial hash over travel-widened bounds and re-evaluated every
// substep against the side each pair was on, so segments never tunnel through each other.
// Ropes at rest fall asleep and wake when touched, pulled or changed.
//
// After the step (never during it) the contact report is ready in Contacts() and is raised to
// OnParticleCollision. Same inputs in the same order give bit-identical results. Stepping
// performs no allocation once the solver has seen its largest scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/rope/Actor.h"
#include "platform/rope/Attachment.h"
#include "platform/rope/Blueprint.h"
#include "platform/rope/Contact.h"
#include "platform/rope/Cursor.h"
#include "platform/rope/Listeners.h"
#include "platform/rope/Pose.h"

namespace rope {

class SolverCore;

struct SolverDef {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float stepTime = 1.0f / 60.0f;  // the fixed step Advance() takes
  int maxStepsPerAdvance = 4;     // a stalled frame does not snowball
  int substeps = 10;
  float damping = 1.0f;          // fraction of velocity lost per second
  float friction = 0.5f;         // rope on rope and rope on board
  float bendCompliance = 2e-6f;  // inverse bending stiffness (0 = rigid)
  bool tethers = true;
  float contactMargin = 0.02f;  // pairs closer than this (surface to surface) are reported
  // A pair whose minimum over the substeps is below this is reported below it (exactly, if it
  // touched); other reported distances may be upper bounds, as pairs that cannot cross the
  // floor, or touch once below it, within a substep are not measured then. Set it to the
  // distance at which the caller judges two ropes touching (at contactMargin or above, every
  // reported distance is exact).
  float contactFloor = 0.01f;
  float maxTravel = 0.5f;    // velocity cap: particle radii per substep
  float sleepSpeed = 0.05f;  // a rope whose particles stay slower than this...
  float sleepTime = 0.5f;    // ...for this long falls asleep
  bool sweepPairs = true;    // few, spread-out ropes are paired by a sweep, not the hash
  // Threads for big scenes (the caller is one): groups of ropes and runs of pairs are spread
  // over them, with the same result as on one. Small scenes stay on the caller.
  int threads = 1;
};

struct PlaneCollider {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit, pointing to the free side
  float offset = 0.0f;                 // dot(normal, x) == offset on the plane
};

struct BoxCollider {
  Pose pose;
  glm::vec3 halfExtents{0.5f};
};

struct SolverStats {
  int particles = 0;
  int awakeParticles = 0;
  int candidatePairs = 0;
  int hashEntries = 0;  // segment-cell entries (or sweep tests) of the last broad phase
  int contacts = 0;
};

class Solver {
 public:
  explicit Solver(const SolverDef& def = {});
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  const SolverDef& Def() const;
  SolverDef& MutableDef();

  Actor& AddActor(std::string name = {});
  void RemoveActor(Actor& actor);
  const std::vector<std::unique_ptr<Actor>>& Actors() const;

  // A changed board wakes the ropes: one asleep on a removed box would stay in the air.
  void Ground(const PlaneCollider& plane);
  void ClearGround();
  int AddBox(const BoxCollider& box);  // returns an id for RemoveBox
  void RemoveBox(int id);

  void Step(float dt);
  // Runs as many whole fixed steps as the accumulated frame time allows; returns how many.
  int Advance(float frameTime);

  const std::vector<Contact>& Contacts() const;
  Listeners<Solver&, const std::vector<Contact>&> OnParticleCollision;

  Actor* ActorOf(int solverIndex) const;
  glm::vec3 Position(int solverIndex) const;
  glm::vec3 Velocity(int solverIndex) const;
  int ParticleCapacity() const;

  std::int64_t PassThroughs() const;
  std::int64_t StepCount() const;
  const SolverStats& Stats() const;

 private:
  friend class Actor;  // places and releases its particles
  void Place(Actor& actor);
  void Release(Actor& actor);

  std::unique_ptr<SolverCore> core_;
};

}  // namespace rope
