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
#include <optional>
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

class Workers;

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
  // A reported distance below this is the pair's exact minimum over the substeps; above it, it
  // may be an upper bound, as pairs that cannot come below it within a substep are not
  // measured then. Set it to the distance at which the caller judges two ropes touching (at
  // contactMargin or above, every reported distance is exact).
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

  const SolverDef& Def() const { return def_; }
  SolverDef& MutableDef() { return def_; }

  Actor& AddActor(std::string name = {});
  void RemoveActor(Actor& actor);
  const std::vector<std::unique_ptr<Actor>>& Actors() const { return actors_; }

  // A changed board wakes the ropes: one asleep on a removed box would stay in the air.
  void Ground(const PlaneCollider& plane);
  void ClearGround();
  int AddBox(const BoxCollider& box);  // returns an id for RemoveBox
  void RemoveBox(int id);

  void Step(float dt);
  // Runs as many whole fixed steps as the accumulated frame time allows; returns how many.
  int Advance(float frameTime);

  const std::vector<Contact>& Contacts() const { return contacts_; }
  Listeners<Solver&, const std::vector<Contact>&> OnParticleCollision;

  Actor* ActorOf(int solverIndex) const;
  glm::vec3 Position(int solverIndex) const { return x_[solverIndex]; }
  glm::vec3 Velocity(int solverIndex) const { return v_[solverIndex]; }
  int ParticleCapacity() const { return static_cast<int>(x_.size()); }

  std::int64_t PassThroughs() const { return passThroughs_; }
  std::int64_t StepCount() const { return steps_; }
  const SolverStats& Stats() const { return stats_; }

 private:
  friend class Actor;
  friend class Attachment;
  struct Range {
    int first;
    int count;
  };

  void WakeAll();
  void Place(Actor& actor);
  void Release(Actor& actor);
  void RefreshPins(Actor& actor);
  void MergeFreed();

  void PrepareStep(float dt);
  void BuildPairs(float dt);
  bool SweepPairs();
  void HashPairs(float sumExtent, float maxExtent);
  struct PairRun;
  template <class Fn>
  void Spread(std::size_t count, Fn&& fn);
  // fn(unit, begin, end) for each unit of `size` items of n; the last may be short.
  template <class Fn>
  void SpreadUnits(std::size_t n, std::size_t size, Fn&& fn);
  void Substep(float h, int k, int n);
  void PlanBlocks();
  void MoveRopes(std::size_t block, float h, int k, int n);
  void EndSubsteps(float h);
  bool Settle(std::size_t k, const glm::vec3* x);
  void SettleNear(const glm::vec3* x);
  void CollidePairs(bool first);
  void ScreenAndMeasure(std::size_t run, std::size_t begin, std::size_t end, bool first);
  void MeasureOne(std::size_t k, float s, float t, const glm::vec3& d, PairRun& out);
  void CollideBoxes(int i, float r);
  void FinishStep(float dt);
  void SortContacts();
  void StaticPairDistances();
  void RestoreSides();
  void KeepSides();

  SolverDef def_;
  std::vector<std::unique_ptr<Actor>> actors_;
  std::optional<PlaneCollider> plane_;
  std::vector<std::pair<int, BoxCollider>> boxes_;
  int nextBoxId_ = 1;

  // Particles, one entry per solver index.
  std::vector<glm::vec3> x_, xp_, xs_, v_;  // now, substep start, step start
  std::vector<float> w_;                    // inverse mass, 0 while pinned
  std::vector<float> wc_;        // inverse mass for collisions this step (0 while asleep)
  std::vector<float> restNext_;  // unscaled rest length to the next particle
  std::vector<float> travel_;    // how far it may have moved this step (see CollidePairs)
  std::vector<int> tetherA_, tetherB_;
  std::vector<float> tetherLenA_, tetherLenB_;
  std::vector<Actor*> owner_;
  std::vector<Range> free_, freedThisStep_;

  // Pinned particles of the current step.
  std::vector<int> pinIndex_;
  std::vector<glm::vec3> pinStart_, pinEnd_;

  // Per-step work lists.
  std::vector<Actor*> awake_;
  // The awake ropes four side by side, one particle of each per row, for the particle passes
  // to run in the processor's vector lanes. Per row: x, y, z of the four (12 floats) in the
  // position arrays (now, at the substep's start, velocity at the step's start, at the last
  // measurements); travel (4); inverse mass, rest length, the two tether lengths (16) in
  // laneFixed_; the two tethers' rows (8) in laneTether_. A lane past its rope's end is padding.
  struct Block {
    Actor* rope[4];
    int rows;  // particles of its longest rope
    int at;    // its first row
  };
  std::vector<Block> blocks_;
  std::vector<float> laneX_, laneXp_, laneV_, laneXm_, laneTravel_, laneFixed_;
  std::vector<int> laneTether_;
  std::vector<float> laneBend_;  // per row: each triple's weight (4) and step (4)
  std::vector<int> segs_;
  std::vector<glm::vec3> segMin_, segMax_;
  std::vector<float> segExtent_;
  std::vector<int> segCell_;  // 6 ints per segment: cell range
  struct Entry {
    std::uint64_t key;  // the cell
    int seg;
    int phase;
    glm::vec3 lo, hi;  // the segment's bounds
    std::uint32_t bucket;
    std::uint8_t lowSides;  // bit per axis: its low corner lies in this cell on that axis
  };
  std::vector<Entry> entries_, sortedEntries_;  // by range of buckets; then by bucket
  std::vector<std::size_t> segEntries_;         // entries per chunk of segments
  std::vector<int> chunkRange_;                 // per chunk and range: where its entries go
  std::vector<int> rangeStart_;
  std::vector<int> segRunEnd_;              // one past the last segment of the same rope
  std::vector<int> sweepOrder_, segPhase_;  // the sweep's segment order, kept between steps
  std::vector<float> sweepKey_;

  // Candidate pairs (segment = solver index of its first particle).
  std::vector<int> pairA_, pairB_;
  std::vector<glm::vec3> pairRef_, pairMinN_;  // side reference (not unit), normal at minimum
  std::vector<float> pairR_;                   // sum of the two radii
  std::vector<float> pairS_, pairT_, pairMin_;
  std::vector<float> pairSlack_, pairBase_;  // beyond reach by this, when travel summed that
  std::vector<std::uint8_t> pairState_;
  std::vector<std::uint8_t> pairActive_;  // both sides asleep: measured once, not solved
  std::vector<int> activePairs_;          // the others, solved every substep
  std::vector<int> near_;                 // of those, the ones within reach this substep
  std::vector<int> touching_;             // of those, the ones to solve this substep
  // What one run of active pairs found, joined in run order after the passes.
  struct PairRun {
    std::vector<int> screened, near, touching;  // pair indices
    std::vector<int> foundA, foundB;            // the hash's pairs from a range of buckets
    std::vector<int> bucketStart;               // and where its buckets start
    std::int64_t crossed = 0;
  };
  std::vector<PairRun> runs_;
  std::unique_ptr<Workers> workers_;

  // Sides of the pairs that ended the last step within reach, by pair key.
  std::vector<std::uint64_t> carryKey_;
  std::vector<glm::vec3> carryRef_;
  std::vector<std::uint8_t> carryState_;
  std::size_t carryCount_ = 0;

  std::vector<Contact> contacts_;
  std::vector<Contact> contactSorted_;
  std::vector<int> contactCount_;
  float accumulator_ = 0;
  float cellSize_ = 0.1f;
  std::int64_t passThroughs_ = 0;
  std::int64_t steps_ = 0;
  SolverStats stats_;
  bool stepping_ = false;
};

}  // namespace rope
