// The rope solver's state and passes (internal to platform/rope). Solver.h shows the API; this
// is what it keeps behind it, with the passes split over files by what they work on:
// Solver.cpp the life cycle and the step, SolverBroadPhase.cpp the candidate pairs and their
// carried sides, SolverPairs.cpp the capsule pairs of a substep, SolverRopes.cpp the particle
// passes of blocks of four ropes.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/rope/Solver.h"
#include "platform/rope/Workers.h"

namespace rope {

namespace lanes {
// Which build of the hot passes runs. Wide: x86-64-v3 (AVX2 and its kin, built with
// -ffp-contract=off so no multiply and add is fused and the bits are the baseline's), where
// this is an x86-64 build and the processor has it; else the baseline (SSE2 on x86-64, NEON on
// ARM, whatever the target gives elsewhere).
bool Wide();
bool WideAvailable();
// For tests: run the baseline even where the wide build could run (or not, as before).
void ForceBaseline(bool baseline);
}  // namespace lanes

// The two builds of a hot pass and its dispatch, from `name`Body (inline, defined before); a
// body templated on how many rows a vector holds (_ROWS) takes two in the wide build, one in
// the baseline. Off x86-64 there is one build, the baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define RG_ROPE_WIDE 1
#define RG_ROPE_LANE_PASS_OF(name, params, args, base, wide)             \
  void SolverCore::name##Base params {                                   \
    base args;                                                           \
  }                                                                      \
  [[gnu::target("arch=x86-64-v3")]] void SolverCore::name##Wide params { \
    wide args;                                                           \
  }                                                                      \
  void SolverCore::name params {                                         \
    if (lanes::Wide())                                                   \
      name##Wide args;                                                   \
    else                                                                 \
      name##Base args;                                                   \
  }
#else
#define RG_ROPE_WIDE 0
#define RG_ROPE_LANE_PASS_OF(name, params, args, base, wide) \
  void SolverCore::name##Base params {                       \
    base args;                                               \
  }                                                          \
  void SolverCore::name params {                             \
    name##Base args;                                         \
  }
#endif
#define RG_ROPE_LANE_PASS(name, params, args) \
  RG_ROPE_LANE_PASS_OF(name, params, args, name##Body, name##Body)
#define RG_ROPE_LANE_PASS_ROWS(name, params, args) \
  RG_ROPE_LANE_PASS_OF(name, params, args, name##Body<1>, name##Body<2>)

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint8_t kNear = 1;     // the pair was within reach this substep
constexpr std::uint8_t kCrossed = 2;  // the pair ended a substep on the wrong side
// Units of work spread over threads: blocks of four ropes for the particle passes, groups of
// eight for the velocities, and runs of pairs. Their sizes do not depend on the number of
// threads, nor then does the result.
constexpr std::size_t kRopeGroup = 8;
constexpr std::size_t kPairRun = 1024;
constexpr std::size_t kBucketRanges = 64;
constexpr std::size_t kSegmentChunk = 512;

// How many units of `size` cover n items.
constexpr std::size_t Units(std::size_t n, std::size_t size) {
  return (n + size - 1) / size;
}

class SolverCore {
 public:
  explicit SolverCore(const SolverDef& def) : def_(def) {}

  struct Range {
    int first;
    int count;
  };

  void WakeAll();
  void Step(float dt);
  void Place(Actor& actor);
  void Release(Actor& actor);
  void RefreshPins(Actor& actor);
  void MergeFreed();

  void PrepareStep(float dt);
  void BuildPairs(float dt);
  bool SweepPairs();
  // The sweep's meetings, lanes at a time; false (no pairs kept) past its budget of tests.
  void SweepMeet(std::size_t nSeg, bool& within);
  template <class Meet>  // four or eight lanes
  void SweepMeetWith(std::size_t nSeg, bool& within);
  void SweepMeetBase(std::size_t nSeg, bool& within);
  void SweepMeetWide(std::size_t nSeg, bool& within);
  void HashPairs(float sumExtent, float maxExtent);
  struct PairRun;
  template <class Fn>
  void Spread(std::size_t count, Fn&& fn);
  // fn(unit, begin, end) for each unit of `size` items of n; the last may be short.
  template <class Fn>
  void SpreadUnits(std::size_t n, std::size_t size, Fn&& fn);
  void Substep(float h, int k, int n);
  void PlanBlocks();
  // The hot passes come in two builds of one body (RG_ROPE_LANE_PASS): for the baseline
  // processor and for x86-64-v3, the one or the other chosen at run time (lanes::Wide()).
  void MoveRopes(std::size_t block, float h, int k, int n);
  template <class V>  // the vector a row's work goes in
  void MoveRopesBody(std::size_t block, float h, int k, int n);
  void MoveRopesBase(std::size_t block, float h, int k, int n);
  void MoveRopesWide(std::size_t block, float h, int k, int n);  // x86-64 builds only
  void SolveTouching();
  void SolveTouchingBody();
  void SolveTouchingBase();
  void SolveTouchingWide();
  void EndSubsteps(float h);
  bool Settle(std::size_t k, const glm::vec3* x);
  template <int W>  // W == 2: the wide build's eight lanes
  std::int64_t SettleRun(const int* ks, std::size_t n, const glm::vec3* x);
  void SettleNear(const glm::vec3* x);
  void CollidePairs(bool first);
  void ScreenAndMeasure(std::size_t run, std::size_t begin, std::size_t end, bool first);
  template <int W>  // W == 2: the wide build's eight lanes
  void ScreenAndMeasureBody(std::size_t run, std::size_t begin, std::size_t end, bool first);
  void ScreenAndMeasureBase(std::size_t run, std::size_t begin, std::size_t end, bool first);
  void ScreenAndMeasureWide(std::size_t run, std::size_t begin, std::size_t end, bool first);
  void MeasureOne(std::size_t k, std::size_t slot, float s, float t, const glm::vec3& d,
                  PairRun& out);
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
  std::vector<float> travel_;    // how far its segment's two may have moved this step, summed
  std::vector<int> tetherA_, tetherB_;
  std::vector<float> tetherLenA_, tetherLenB_;
  std::vector<Actor*> owner_;
  std::vector<Range> free_, freedThisStep_;

  // Pinned particles of the current step.
  std::vector<int> pinIndex_;
  std::vector<glm::vec3> pinStart_, pinEnd_;
  std::vector<int> pinSlot_;  // an awake rope's pin's place in its block's rows

  // Per-step work lists.
  std::vector<Actor*> awake_;
  // The awake ropes four side by side, each folded in two, for the particle passes to run in
  // the processor's vector lanes: a row holds eight lanes, particle r of each of the four ropes
  // (lanes 0-3, the ropes' first halves) and particle count - 1 - r of each (lanes 4-7, their
  // second halves from the far end), so the stretch sweep runs down both halves at once. Per
  // row: x, y, z of the eight (kLaneRow floats) in the position arrays (now, at the substep's
  // start, velocity at the step's start, at the last measurements); travel (8); inverse mass,
  // rest length to the next row's particle and the two tether lengths, both scaled, the
  // tethers' infinite where a particle is held or has none (32) in laneFixed_; the two tethers'
  // places (16) in laneTether_; each triple's weight and step (16) in laneBend_. A lane past
  // its half's end is padding.
  static constexpr int kRowLanes = 8;
  static constexpr int kLaneRow = 3 * kRowLanes;
  struct Block {
    Actor* rope[4];
    int rows;  // the first half of its longest rope
    int at;    // its first row
    // The two bending triples across each rope's fold (centred on the last particle of its
    // first half, then on the first of its second): per triple, rope by rope, its particles'
    // places in the rows and inverse masses, and whether the rope has it (-1) or not (0).
    int crossSlot[2][3][4];
    float crossW[2][3][4];
    int crossOn[2][4];
  };
  std::vector<Block> blocks_;
  std::vector<float> laneX_, laneXp_, laneV_, laneXm_, laneTravel_, laneFixed_;
  std::vector<int> laneTether_;
  std::vector<std::uint8_t> laneTetherNew_;  // per row: whose tether ends differ from the last's
  std::vector<int> laneSlot_;  // per particle: its row * kLaneRow + lane in laneX_, -1 if asleep
  std::vector<float> laneBend_;
  std::vector<int> segs_, segPhase_;  // first particle and phase of each segment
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
  std::vector<int> segRunEnd_;   // one past the last segment of the same rope
  std::vector<int> sweepOrder_;  // the sweep's segment order, kept between steps
  std::vector<float> sweepKey_;
  // What the sweep reads of each segment, in sweep order, a row per field (kSweep* rows of
  // sweepStride_ floats, padded past the last segment so a vector never reads past the end):
  // the bounds along the sweep's axis and across it; the phases beside them.
  std::vector<float> sweepRows_;
  std::vector<int> sweepPhase_;
  std::size_t sweepStride_ = 0;

  // Candidate pairs (segment = solver index of its first particle).
  std::vector<int> pairA_, pairB_;
  std::vector<glm::vec3> pairRef_, pairMinN_;  // side reference (not unit), normal at minimum
  std::vector<float> pairR_;                   // sum of the two radii
  std::vector<float> pairS_, pairT_, pairMin_;
  std::vector<std::uint8_t> pairState_;
  std::vector<std::uint8_t> pairActive_;  // both sides asleep: measured once, not solved
  std::vector<int> activePairs_;          // the others, solved every substep
  // Per active pair, read in order by the screen: its two segments, and how far beyond reach it
  // was when its particles' travel summed to what.
  std::vector<int> activeA_, activeB_;
  std::vector<float> activeSlack_, activeBase_;
  std::vector<int> near_;  // of those, the ones within reach this substep
  // Of those, the ones to solve this substep, with the depth and normal they were measured at.
  struct Touch {
    int pair;
    float C;
    glm::vec3 n;
  };
  std::vector<Touch> touching_;
  // Per particle: the touching solve that last moved it (touchSolves_ counts the solves).
  std::vector<std::uint32_t> touchMoved_;
  std::uint32_t touchSolves_ = 0;
  // What one run of active pairs found, joined in run order after the passes.
  struct PairRun {
    std::vector<int> screened, near;  // pair indices
    std::vector<Touch> touching;
    std::vector<int> foundA, foundB;  // the hash's pairs from a range of buckets
    std::vector<int> bucketStart;     // and where its buckets start
    std::vector<unsigned> due;        // which of each eight are due a screen, and sure of it
    std::vector<int> boxed;           // the due pairs whose boxes are screened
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

template <class Fn>
void SolverCore::Spread(std::size_t count, Fn&& fn) {
  workers_->Run(static_cast<int>(count), [&fn](int i) { fn(static_cast<std::size_t>(i)); });
}

template <class Fn>
void SolverCore::SpreadUnits(std::size_t n, std::size_t size, Fn&& fn) {
  Spread(Units(n, size),
         [&fn, n, size](std::size_t u) { fn(u, u * size, std::min(n, (u + 1) * size)); });
}

}  // namespace rope
