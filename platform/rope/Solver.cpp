#include "platform/rope/Solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/geometric.hpp>

#if defined(__SSE__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "platform/rope/Workers.h"

namespace rope {

namespace {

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

// Closest points of segments p1-q1 and p2-q2 (after Ericson, Real-Time Collision Detection
// 5.1.9). Degenerate and parallel segments get a well-defined answer: parallel ones meet in the
// middle of their overlap, so sliding ropes push each other evenly.
[[gnu::always_inline]] inline void ClosestParams(const glm::vec3& p1, const glm::vec3& q1,
                                                 const glm::vec3& p2, const glm::vec3& q2, float& s,
                                                 float& t) {
  constexpr float kEps = 1e-12f;
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  if (a <= kEps && e <= kEps) {
    s = t = 0.0f;
    return;
  }
  if (a <= kEps) {
    s = 0.0f;
    t = std::clamp(f / e, 0.0f, 1.0f);
    return;
  }
  const float c = glm::dot(d1, r);
  if (e <= kEps) {
    t = 0.0f;
    s = std::clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  const float b = glm::dot(d1, d2);
  const float denom = a * e - b * b;
  if (denom > 1e-6f * a * e) {
    s = std::clamp((b * f - c * e) / denom, 0.0f, 1.0f);
  } else {
    const float s0 = std::clamp(glm::dot(p2 - p1, d1) / a, 0.0f, 1.0f);
    const float s1 = std::clamp(glm::dot(q2 - p1, d1) / a, 0.0f, 1.0f);
    s = 0.5f * (s0 + s1);
  }
  // Past an end of the second segment: its end, and the first's point nearest to it. Selected
  // rather than branched on, as the two cases come in no predictable order.
  const float tu = (b * s + f) / e;
  t = std::clamp(tu, 0.0f, 1.0f);
  const float se = std::clamp((b * t - c) / a, 0.0f, 1.0f);
  s = tu < 0.0f || tu > 1.0f ? se : s;
}

// A separating direction for segments whose closest points coincide.
glm::vec3 FallbackNormal(const glm::vec3& da, const glm::vec3& db) {
  glm::vec3 n = glm::cross(da, db);
  float len = glm::length(n);
  if (len > 1e-9f) return n / len;
  n = glm::cross(da, glm::vec3(0.0f, 1.0f, 0.0f));
  len = glm::length(n);
  if (len > 1e-9f) return n / len;
  n = glm::cross(da, glm::vec3(1.0f, 0.0f, 0.0f));
  len = glm::length(n);
  if (len > 1e-9f) return n / len;
  return {0.0f, 1.0f, 0.0f};
}

constexpr int kCoordLimit = (1 << 20) - 1;
// Cells are at least an eighth of the longest segment's bounds, so no sound segment spans
// more than nine; a span past this is a blown-up segment's.
constexpr int kMaxCellSpan = 16;

inline int CellCoord(float v, float inv) {
  float c = std::floor(v * inv);
  if (!(c > -static_cast<float>(kCoordLimit))) c = -static_cast<float>(kCoordLimit);
  if (!(c < static_cast<float>(kCoordLimit))) c = static_cast<float>(kCoordLimit);
  return static_cast<int>(c);
}

inline std::uint64_t CellKey(int x, int y, int z) {
  const auto u = [](int c) { return static_cast<std::uint64_t>(c + (1 << 20)); };
  return (u(x) << 42) | (u(y) << 21) | u(z);
}

inline std::uint32_t CellHash(int x, int y, int z) {
  return (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
         (static_cast<std::uint32_t>(z) * 83492791u);
}

inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * t;
}

// Whether two boxes are apart on some axis; one branch, not six.
inline bool BoxesApart(const glm::vec3& aLo, const glm::vec3& aHi, const glm::vec3& bLo,
                       const glm::vec3& bHi) {
  return (aLo.x > bHi.x) | (bLo.x > aHi.x) | (aLo.y > bHi.y) | (bLo.y > aHi.y) | (aLo.z > bHi.z) |
         (bLo.z > aHi.z);
}

// A pair's separation d (d2 its square) on the right side of its reference.
inline bool RightSide(const glm::vec3& d, float d2, const glm::vec3& ref) {
  return glm::dot(d, ref) >= 0.0f && d2 > 1e-14f;
}

// The pair's normal and signed surface distance: along d on the right side; on the wrong side
// (or touching at the core), back the way it came.
inline float Depth(const glm::vec3& d, float d2, const glm::vec3& ref, bool right, float R,
                   glm::vec3& n) {
  if (right) {
    const float len = std::sqrt(d2);
    n = d * (1.0f / len);
    return len - R;
  }
  n = glm::normalize(ref);
  return glm::dot(d, n) - R;
}

// Four pairs side by side in the processor's vector lanes (SSE or NEON through the compiler's
// vector types), the same operations in the same order as ClosestParams, so the result is the
// same to the bit. Degenerate and parallel pairs, rare, take the scalar path.
using F4 = float __attribute__((vector_size(16)));

struct Four {
  F4 x, y, z;
};

inline Four operator-(const Four& a, const Four& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Four operator+(const Four& a, const Four& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Four operator*(const Four& a, F4 s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline F4 Dot(const Four& a, const Four& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline F4 Clamp01(F4 v) {
  const F4 zero{}, one = zero + 1.0f;
  return v < zero ? zero : (one < v ? one : v);
}

using I4 = int __attribute__((vector_size(16)));

inline Four Select(I4 m, const Four& a, const Four& b) {
  return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z};
}
inline Four Splat(const glm::vec3& v) {
  return {F4{} + v.x, F4{} + v.y, F4{} + v.z};
}
inline Four operator*(const Four& a, float s) {
  return a * (F4{} + s);
}
inline F4 Abs(F4 v) {  // the sign bit cleared, without a branch
  return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & (I4{} + 0x7fffffff));
}
inline F4 Sqrt(F4 v) {
  for (int l = 0; l < 4; ++l)
    v[l] = std::sqrt(v[l]);
  return v;
}
// A row of four: x, y, z of the four lanes, 12 floats.
inline F4 LoadLane(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline Four LoadRow(const float* p) {
  return {LoadLane(p), LoadLane(p + 4), LoadLane(p + 8)};
}
inline void StoreRow(float* p, const Four& v) {
  std::memcpy(p, &v.x, sizeof v.x);
  std::memcpy(p + 4, &v.y, sizeof v.y);
  std::memcpy(p + 8, &v.z, sizeof v.z);
}
// Whether any lane is set, for passes that most rows skip.
inline bool Any(I4 m) {
#if defined(__SSE__)
  return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) != 0;
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
inline void StoreLane(float* p, F4 v) {
  std::memcpy(p, &v, sizeof v);
}
inline void PutLane(float* row, int l, const glm::vec3& v) {
  row[l] = v.x;
  row[4 + l] = v.y;
  row[8 + l] = v.z;
}
inline glm::vec3 GetLane(const float* row, int l) {
  return {row[l], row[4 + l], row[8 + l]};
}
// Lane l of row rows[l] (row 0 where that is negative).
inline Four Gather(const float* X, I4 rows) {
  Four out;
  for (int l = 0; l < 4; ++l) {
    const float* row = X + std::max(rows[l], 0) * 12;
    out.x[l] = row[l];
    out.y[l] = row[4 + l];
    out.z[l] = row[8 + l];
  }
  return out;
}

struct Measured {
  float s[4], t[4], dx[4], dy[4], dz[4];
};

inline Four Load(const glm::vec3* x, const int (&i)[4]) {
  return {F4{x[i[0]].x, x[i[1]].x, x[i[2]].x, x[i[3]].x},
          F4{x[i[0]].y, x[i[1]].y, x[i[2]].y, x[i[3]].y},
          F4{x[i[0]].z, x[i[1]].z, x[i[2]].z, x[i[3]].z}};
}

void MeasureFour(const glm::vec3* x, const int* pa, const int* pb, const int (&pairs)[4],
                 Measured& out) {
  int ia[4], ib[4], ia1[4], ib1[4];
  for (int l = 0; l < 4; ++l) {
    ia[l] = pa[pairs[l]];
    ib[l] = pb[pairs[l]];
    ia1[l] = ia[l] + 1;
    ib1[l] = ib[l] + 1;
  }
  const Four p1 = Load(x, ia), q1 = Load(x, ia1), p2 = Load(x, ib), q2 = Load(x, ib1);
  const Four d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const F4 a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  const F4 denom = a * e - b * b;
  F4 s = Clamp01((b * f - c * e) / denom);
  const F4 tu = (b * s + f) / e;
  const F4 t = Clamp01(tu);
  const F4 se = Clamp01((b * t - c) / a);
  s = ((tu < 0.0f) | (tu > 1.0f)) ? se : s;
  const Four d = (p1 + d1 * s) - (p2 + d2 * t);
  for (int l = 0; l < 4; ++l) {
    out.s[l] = s[l];
    out.t[l] = t[l];
    out.dx[l] = d.x[l];
    out.dy[l] = d.y[l];
    out.dz[l] = d.z[l];
    constexpr float kEps = 1e-12f;
    if (a[l] <= kEps || e[l] <= kEps || !(denom[l] > 1e-6f * a[l] * e[l])) {
      float ss, tt;
      const glm::vec3 &P1 = x[ia[l]], &Q1 = x[ia1[l]], &P2 = x[ib[l]], &Q2 = x[ib1[l]];
      ClosestParams(P1, Q1, P2, Q2, ss, tt);
      const glm::vec3 dd = Lerp(P1, Q1, ss) - Lerp(P2, Q2, tt);
      out.s[l] = ss;
      out.t[l] = tt;
      out.dx[l] = dd.x;
      out.dy[l] = dd.y;
      out.dz[l] = dd.z;
    }
  }
}

// Moves a particle out of the board along n by `pen`, then removes (static) or reduces
// (kinetic) its sliding over the substep.
inline void BoardContact(glm::vec3& x, const glm::vec3& xp, const glm::vec3& n, float pen,
                         float mu) {
  x += n * pen;
  const glm::vec3 rel = x - xp;
  const glm::vec3 tang = rel - n * glm::dot(rel, n);
  const float tl2 = glm::dot(tang, tang);
  const float limit = mu * pen;
  x -= tl2 <= limit * limit ? tang : tang * (limit / std::sqrt(tl2));
}

}  // namespace

Solver::Solver(const SolverDef& def) : def_(def) {}

Solver::~Solver() {
  for (auto& a : actors_)
    a->blueprint_.reset();
}

Actor& Solver::AddActor(std::string name) {
  actors_.push_back(std::unique_ptr<Actor>(new Actor(*this, std::move(name))));
  return *actors_.back();
}

void Solver::RemoveActor(Actor& actor) {
  assert(actor.solver_ == this && "actor belongs to another solver");
  actor.ClearBlueprint();
  std::erase_if(actors_, [&](const std::unique_ptr<Actor>& a) { return a.get() == &actor; });
}

void Solver::WakeAll() {
  for (auto& a : actors_)
    a->Wake();
}

void Solver::Ground(const PlaneCollider& plane) {
  plane_ = plane;
  WakeAll();
}

void Solver::ClearGround() {
  plane_.reset();
  WakeAll();
}

int Solver::AddBox(const BoxCollider& box) {
  boxes_.emplace_back(nextBoxId_, box);
  WakeAll();
  return nextBoxId_++;
}

void Solver::RemoveBox(int id) {
  if (std::erase_if(boxes_, [id](const auto& b) { return b.first == id; }) > 0) WakeAll();
}

Actor* Solver::ActorOf(int solverIndex) const {
  if (solverIndex < 0 || solverIndex >= static_cast<int>(owner_.size())) return nullptr;
  return owner_[static_cast<std::size_t>(solverIndex)];
}

void Solver::Place(Actor& actor) {
  const Blueprint& bp = *actor.blueprint_;
  const int count = bp.ActiveCount();
  int first = -1;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->count >= count) {
      first = it->first;
      it->first += count;
      it->count -= count;
      if (it->count == 0) free_.erase(it);
      break;
    }
  }
  if (first < 0) {
    first = static_cast<int>(x_.size());
    const std::size_t n = static_cast<std::size_t>(first + count);
    x_.resize(n);
    xp_.resize(n);
    xs_.resize(n);
    v_.resize(n);
    w_.resize(n);
    wc_.resize(n);
    travel_.resize(n);
    restNext_.resize(n);
    tetherA_.resize(n);
    tetherB_.resize(n);
    tetherLenA_.resize(n);
    tetherLenB_.resize(n);
    owner_.resize(n);
  }
  actor.first_ = first;
  actor.count_ = count;
  carryCount_ = 0;  // remembered sides name particles by index
  const auto& pos = bp.Positions();
  for (int i = 0; i < count; ++i) {
    const std::size_t k = static_cast<std::size_t>(first + i);
    x_[k] = xp_[k] = actor.origin_.TransformPoint(pos[i]);
    v_[k] = glm::vec3(0.0f);
    w_[k] = wc_[k] = 1.0f;
    restNext_[k] = i + 1 < count ? glm::distance(pos[i], pos[i + 1]) : 0.0f;
    tetherA_[k] = tetherB_[k] = -1;
    tetherLenA_[k] = tetherLenB_[k] = 0.0f;
    owner_[k] = &actor;
  }
  actor.pinsDirty_ = true;
}

void Solver::Release(Actor& actor) {
  carryCount_ = 0;
  for (int i = 0; i < actor.count_; ++i) {
    const std::size_t k = static_cast<std::size_t>(actor.first_ + i);
    owner_[k] = nullptr;
    w_[k] = wc_[k] = 0.0f;
    v_[k] = glm::vec3(0.0f);
  }
  // Indices are reused only after the next step starts, so a report being read still maps
  // the released particles to nothing rather than to a newcomer.
  if (actor.count_ > 0) freedThisStep_.push_back({actor.first_, actor.count_});
}

void Solver::MergeFreed() {
  if (freedThisStep_.empty()) return;
  free_.insert(free_.end(), freedThisStep_.begin(), freedThisStep_.end());
  freedThisStep_.clear();
  std::sort(free_.begin(), free_.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  std::size_t out = 0;
  for (std::size_t i = 1; i < free_.size(); ++i) {
    if (free_[out].first + free_[out].count == free_[i].first)
      free_[out].count += free_[i].count;
    else
      free_[++out] = free_[i];
  }
  free_.resize(out + 1);
}

void Solver::RefreshPins(Actor& actor) {
  actor.pinsDirty_ = false;
  const int first = actor.first_;
  const int count = actor.count_;
  for (int i = first; i < first + count; ++i)
    w_[i] = 1.0f;
  for (const auto& att : actor.attachments_)
    if (att->bound_)
      for (int p : att->particles_)
        w_[first + p] = 0.0f;
  // Each free particle is tethered to the nearest pinned particle on either side, at the
  // distance along the rope: the rope may sag and fold but never stretch past its length.
  int last = -1;
  float along = 0.0f;
  for (int i = first; i < first + count; ++i) {
    if (w_[i] == 0.0f) {
      last = i;
      along = 0.0f;
      tetherA_[i] = -1;
    } else {
      tetherA_[i] = def_.tethers ? last : -1;
      tetherLenA_[i] = along;
    }
    along += restNext_[i];
  }
  last = -1;
  along = 0.0f;
  for (int i = first + count - 1; i >= first; --i) {
    if (w_[i] == 0.0f) {
      last = i;
      along = 0.0f;
      tetherB_[i] = -1;
    } else {
      tetherB_[i] = def_.tethers ? last : -1;
      tetherLenB_[i] = along;
    }
    if (i > first) along += restNext_[i - 1];
  }
}

void Solver::Step(float dt) {
  assert(!stepping_ && "Solver::Step called from inside a step or its report");
  if (stepping_ || !(dt > 0.0f) || !std::isfinite(dt)) return;
  stepping_ = true;
  const int threads = std::max(1, def_.threads);
  if (!workers_ || workers_->Threads() != threads) {
    workers_.reset();  // its helpers stop before new ones start
    workers_ = std::make_unique<Workers>(threads);
  }
  MergeFreed();
  const int n = std::max(1, def_.substeps);
  const float h = dt / static_cast<float>(n);
  PrepareStep(dt);
  BuildPairs(dt);
  PlanBlocks();
  for (int k = 0; k < n; ++k)
    Substep(h, k, n);
  EndSubsteps(h);
  FinishStep(dt);
  ++steps_;
  OnParticleCollision.Raise(*this, contacts_);
  stepping_ = false;
}

int Solver::Advance(float frameTime) {
  if (!(frameTime > 0.0f) || !std::isfinite(frameTime) || !(def_.stepTime > 0.0f)) return 0;
  accumulator_ += frameTime;
  int steps = 0;
  while (accumulator_ >= def_.stepTime && steps < def_.maxStepsPerAdvance) {
    Step(def_.stepTime);
    accumulator_ -= def_.stepTime;
    ++steps;
  }
  if (accumulator_ >= def_.stepTime) accumulator_ = 0.0f;  // drop a backlog after a stall
  return steps;
}

void Solver::PrepareStep(float dt) {
  pinIndex_.clear();
  pinStart_.clear();
  pinEnd_.clear();
  const float fall = 0.5f * glm::length(def_.gravity) * dt * dt;
  for (auto& ap : actors_) {
    Actor& actor = *ap;
    if (!actor.blueprint_) continue;
    for (const auto& att : actor.attachments_)
      att->Bind();  // one whose target was unusable when set binds once it is usable
    if (actor.pinsDirty_) RefreshPins(actor);
    float pinTravel = 0.0f;
    actor.pinFirst_ = static_cast<int>(pinIndex_.size());
    for (const auto& att : actor.attachments_) {
      if (!att->bound_) continue;
      const Pose pose = att->CurrentPose();
      const bool usable = pose.IsUsable();
      if (usable)
        att->warned_ = false;
      else
        att->WarnUnusable();
      for (std::size_t j = 0; j < att->particles_.size(); ++j) {
        const int idx = actor.first_ + att->particles_[j];
        glm::vec3 end = pose.TransformPoint(att->offsets_[j]);
        if (!usable) end = x_[idx];
        pinIndex_.push_back(idx);
        pinStart_.push_back(x_[idx]);
        pinEnd_.push_back(end);
        pinTravel = std::max(pinTravel, glm::distance(end, x_[idx]));
      }
    }
    actor.pinCount_ = static_cast<int>(pinIndex_.size()) - actor.pinFirst_;
    if (pinTravel > 1e-6f || actor.lengthChange_ > 0.0f) actor.Wake();
    actor.travel_ = actor.sleeping_ ? 0.0f : pinTravel + actor.lengthChange_ + fall;
    actor.lengthChange_ = 0.0f;
  }
}

void Solver::HashPairs(float sumExtent, float maxExtent) {
  const std::size_t nSeg = segs_.size();
  // Cells about the size of a typical segment's bounds; a few long ones may span many.
  float cell = sumExtent / static_cast<float>(nSeg);
  cell = std::max({cell, maxExtent / 8.0f, 1e-4f});
  if (!std::isfinite(cell)) cell = 1.0f;
  cellSize_ = cell;
  const float inv = 1.0f / cell;

  // The table's buckets fall into kBucketRanges ranges, each sorted and searched apart. The
  // segments go in chunks: each chunk counts its entries per range, then writes them in
  // segment order at its place in the range, so the order in a bucket is the segment order.
  const std::size_t chunks = Units(nSeg, kSegmentChunk);
  segEntries_.resize(chunks);
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t q = begin; q < end; ++q) {
      int* c = &segCell_[q * 6];
      c[0] = CellCoord(segMin_[q].x, inv);
      c[1] = CellCoord(segMin_[q].y, inv);
      c[2] = CellCoord(segMin_[q].z, inv);
      c[3] = CellCoord(segMax_[q].x, inv);
      c[4] = CellCoord(segMax_[q].y, inv);
      c[5] = CellCoord(segMax_[q].z, inv);
      // A blown-up segment (bounds past any cell) keeps to its low corner's few cells rather
      // than filling the table.
      for (int axis = 0; axis < 3; ++axis)
        c[3 + axis] = std::min(c[3 + axis], c[axis] + kMaxCellSpan);
      count += static_cast<std::size_t>(c[3] - c[0] + 1) *
               static_cast<std::size_t>(c[4] - c[1] + 1) *
               static_cast<std::size_t>(c[5] - c[2] + 1);
    }
    segEntries_[ch] = count;
  });
  std::size_t entries = 0;
  for (std::size_t ch = 0; ch < chunks; ++ch)
    entries += segEntries_[ch];
  stats_.hashEntries = static_cast<int>(entries);
  std::size_t tableSize = kBucketRanges;
  int shift = 0;  // bucket >> shift is its range
  while (tableSize < 2 * entries) {
    tableSize <<= 1;
    ++shift;
  }
  const std::uint32_t mask = static_cast<std::uint32_t>(tableSize - 1);
  const std::size_t perRange = tableSize / kBucketRanges;
  entries_.resize(entries);
  sortedEntries_.resize(entries);

  auto forCells = [&](std::size_t q, auto&& fn) {
    const int* c = &segCell_[q * 6];
    for (int x = c[0]; x <= c[3]; ++x)
      for (int y = c[1]; y <= c[4]; ++y)
        for (int z = c[2]; z <= c[5]; ++z)
          fn(x, y, z, CellHash(x, y, z) & mask);
  };
  chunkRange_.assign(chunks * kBucketRanges, 0);
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    int* count = &chunkRange_[ch * kBucketRanges];
    for (std::size_t q = begin; q < end; ++q)
      forCells(q, [&](int, int, int, std::uint32_t h) { ++count[h >> shift]; });
  });
  // Range by range, chunk by chunk: where each chunk's entries of each range start.
  rangeStart_.resize(kBucketRanges + 1);
  int at = 0;
  for (std::size_t r = 0; r < kBucketRanges; ++r) {
    rangeStart_[r] = at;
    for (std::size_t ch = 0; ch < chunks; ++ch) {
      const int n = chunkRange_[ch * kBucketRanges + r];
      chunkRange_[ch * kBucketRanges + r] = at;
      at += n;
    }
  }
  rangeStart_[kBucketRanges] = at;
  // A rope's segments in a row end where segRunEnd_ says.
  segRunEnd_.resize(nSeg);
  for (std::size_t q = 0; q < nSeg;) {
    const Actor* actor = owner_[segs_[q]];
    std::size_t r = q;
    while (r < nSeg && owner_[segs_[r]] == actor)
      ++r;
    for (; q < r; ++q)
      segRunEnd_[q] = static_cast<int>(r);
  }
  // Everything the pair search reads of a segment goes with its entry, so that search reads
  // memory in order.
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    int* slot = &chunkRange_[ch * kBucketRanges];
    for (std::size_t q = begin; q < end; ++q) {
      const int phase = owner_[segs_[q]]->phase_;
      const int* c = &segCell_[q * 6];
      const glm::vec3 lo = segMin_[q], hi = segMax_[q];
      forCells(q, [&](int x, int y, int z, std::uint32_t h) {
        Entry& en = entries_[static_cast<std::size_t>(slot[h >> shift]++)];
        en.key = CellKey(x, y, z);
        en.seg = static_cast<int>(q);
        en.phase = phase;
        en.lo = lo;
        en.hi = hi;
        en.bucket = h;
        en.lowSides = static_cast<std::uint8_t>((x == c[0] ? 1 : 0) | (y == c[1] ? 2 : 0) |
                                                (z == c[2] ? 4 : 0));
      });
    }
  });

  // Each range sorts its entries by bucket (keeping their order within one), then searches
  // them cell by cell. Each pair is taken once: in the cell holding the low corner of the two
  // bounds' overlap. Entries of a bucket are in segment order, so the lower segment comes
  // first. The ranges' pairs are joined in order.
  if (runs_.size() < kBucketRanges) runs_.resize(kBucketRanges);
  Spread(kBucketRanges, [&](std::size_t r) {
    const int rBegin = rangeStart_[r], rEnd = rangeStart_[r + 1];
    std::vector<int>& start = runs_[r].bucketStart;
    start.assign(perRange + 1, 0);
    const std::uint32_t base = static_cast<std::uint32_t>(r * perRange);
    for (int e = rBegin; e < rEnd; ++e)
      ++start[entries_[static_cast<std::size_t>(e)].bucket - base + 1];
    start[0] = rBegin;
    for (std::size_t b = 1; b <= perRange; ++b)
      start[b] += start[b - 1];
    for (int e = rBegin; e < rEnd; ++e) {
      const Entry& en = entries_[static_cast<std::size_t>(e)];
      sortedEntries_[static_cast<std::size_t>(start[en.bucket - base]++)] = en;
    }
    for (std::size_t b = perRange; b > 0; --b)
      start[b] = start[b - 1];
    start[0] = rBegin;

    const Entry* const en = sortedEntries_.data();
    std::vector<int>& foundA = runs_[r].foundA;
    std::vector<int>& foundB = runs_[r].foundB;
    foundA.clear();
    foundB.clear();
    for (std::size_t h = 0; h < perRange; ++h) {
      const int end = start[h + 1];
      for (int e = start[h]; e + 1 < end; ++e) {
        const Entry& A = en[e];
        // A rope's own segments follow it in the bucket (segment order): skip them in one go.
        const int runEnd = segRunEnd_[static_cast<std::size_t>(A.seg)];
        int f = e + 1;
        while (f < end && en[f].seg < runEnd)
          ++f;
        for (; f < end; ++f) {
          const Entry& B = en[f];
          if (B.key != A.key || B.phase == A.phase) continue;
          // The low corner's cell is the larger of the two low cells, axis by axis: on each
          // axis one of the two must start in this cell.
          if ((A.lowSides | B.lowSides) != 7) continue;
          if (BoxesApart(A.lo, A.hi, B.lo, B.hi)) continue;
          foundA.push_back(segs_[static_cast<std::size_t>(A.seg)]);
          foundB.push_back(segs_[static_cast<std::size_t>(B.seg)]);
        }
      }
    }
  });
  for (std::size_t r = 0; r < kBucketRanges; ++r) {
    pairA_.insert(pairA_.end(), runs_[r].foundA.begin(), runs_[r].foundA.end());
    pairB_.insert(pairB_.end(), runs_[r].foundB.begin(), runs_[r].foundB.end());
  }
}

// A few ropes (the game's case) are paired faster by sweeping their segments along the axis
// they spread over most than by hashing them. Declines, leaving it to the hash, when each
// segment would meet too many others on the way.
bool Solver::SweepPairs() {
  const std::size_t nSeg = segs_.size();
  constexpr std::size_t kMaxSegments = 4096;
  constexpr float kMaxMeetings = 32.0f;
  if (nSeg > kMaxSegments) return false;
  glm::vec3 lo(kInf), hi(-kInf), extent(0.0f);
  for (std::size_t q = 0; q < nSeg; ++q) {
    const glm::vec3 c = (segMin_[q] + segMax_[q]) * 0.5f;
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
    extent += segMax_[q] - segMin_[q];
  }
  const glm::vec3 spread = hi - lo;
  int axis = 0;
  if (spread.y > spread[axis]) axis = 1;
  if (spread.z > spread[axis]) axis = 2;
  // Each segment meets about (sum of extents) / spread others along the axis.
  if (!(extent[axis] <= kMaxMeetings * spread[axis])) return false;
  // Last step's order, sorted again by insertion: ropes move little in a step.
  if (sweepOrder_.size() != nSeg) {
    sweepOrder_.resize(nSeg);
    for (std::size_t q = 0; q < nSeg; ++q)
      sweepOrder_[q] = static_cast<int>(q);
  }
  sweepKey_.resize(nSeg);
  segPhase_.resize(nSeg);
  for (std::size_t q = 0; q < nSeg; ++q) {
    sweepKey_[q] = segMin_[q][axis];
    segPhase_[q] = owner_[segs_[q]]->phase_;
  }
  int* const order = sweepOrder_.data();
  const float* const key = sweepKey_.data();
  for (std::size_t q = 1; q < nSeg; ++q) {
    const int v = order[q];
    std::size_t r = q;
    for (; r > 0 && key[order[r - 1]] > key[v]; --r)
      order[r] = order[r - 1];
    order[r] = v;
  }
  // Segments bunched in one part of the spread meet more than the estimate says: past a budget
  // the sweep gives up and the hash takes over.
  const std::size_t budget = 2 * static_cast<std::size_t>(kMaxMeetings) * nSeg;
  std::size_t tests = 0;
  for (std::size_t q = 0; q < nSeg; ++q) {
    const std::size_t a = static_cast<std::size_t>(order[q]);
    const float end = segMax_[a][axis];
    const glm::vec3 aLo = segMin_[a], aHi = segMax_[a];
    const int phase = segPhase_[a];
    for (std::size_t r = q + 1; r < nSeg && key[order[r]] <= end; ++r) {
      const std::size_t b = static_cast<std::size_t>(order[r]);
      if (++tests > budget) {
        pairA_.clear();
        pairB_.clear();
        return false;
      }
      if (segPhase_[b] == phase) continue;
      if (BoxesApart(aLo, aHi, segMin_[b], segMax_[b])) continue;
      // The lower segment first, as the hash gives them.
      pairA_.push_back(segs_[std::min(a, b)]);
      pairB_.push_back(segs_[std::max(a, b)]);
    }
  }
  stats_.hashEntries = static_cast<int>(tests);
  return true;
}

void Solver::BuildPairs(float dt) {
  segs_.clear();
  for (auto& ap : actors_) {
    const Actor& actor = *ap;
    for (int i = actor.first_; i < actor.first_ + actor.count_ - 1; ++i)
      segs_.push_back(i);
  }
  const std::size_t nSeg = segs_.size();
  segMin_.resize(nSeg);
  segMax_.resize(nSeg);
  segCell_.resize(nSeg * 6);
  pairA_.clear();
  pairB_.clear();

  // Bounds: where each segment is and where its velocity and its rope's pins may carry it.
  segExtent_.resize(nSeg);
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t q = begin; q < end; ++q) {
      const int i = segs_[q];
      const Actor& actor = *owner_[i];
      const float step = actor.sleeping_ ? 0.0f : 1.0f;
      const glm::vec3 a = x_[i], b = x_[i + 1];
      const glm::vec3 a2 = a + v_[i] * (step * dt);
      const glm::vec3 b2 = b + v_[i + 1] * (step * dt);
      const float grow = actor.radius_ + 0.5f * def_.contactMargin + actor.travel_;
      const glm::vec3 lo = glm::min(glm::min(a, b), glm::min(a2, b2)) - glm::vec3(grow);
      const glm::vec3 hi = glm::max(glm::max(a, b), glm::max(a2, b2)) + glm::vec3(grow);
      segMin_[q] = lo;
      segMax_[q] = hi;
      const glm::vec3 ext = hi - lo;
      segExtent_[q] = std::max(ext.x, std::max(ext.y, ext.z));
    }
  });
  float sumExtent = 0.0f;  // summed in order, whatever the threads
  float maxExtent = 0.0f;
  for (const float e : segExtent_) {
    if (!(e < kFarCoordinate)) continue;  // a blown-up segment does not size the cells
    sumExtent += e;
    maxExtent = std::max(maxExtent, e);
  }
  stats_.candidatePairs = 0;
  // Fewer than two segments make no pair, but the awake list below is still rebuilt: it may
  // name a rope just removed.
  if (nSeg >= 2 && !(def_.sweepPairs && SweepPairs())) HashPairs(sumExtent, maxExtent);

  const std::size_t nPairs = pairA_.size();
  stats_.candidatePairs = static_cast<int>(nPairs);
  pairRef_.resize(nPairs);
  pairR_.resize(nPairs);
  pairMinN_.resize(nPairs);
  pairS_.resize(nPairs);
  pairT_.resize(nPairs);
  pairMin_.assign(nPairs, kInf);
  pairSlack_.assign(nPairs, -1.0f);  // screened in the first substep
  pairBase_.assign(nPairs, 0.0f);    // travel counts from this step, not from another pair's
  pairState_.assign(nPairs, 0);
  pairActive_.assign(nPairs, 0);

  // A moving rope wakes a sleeping one it may touch; a rope that is merely still does not,
  // or two resting ropes would keep each other awake.
  bool anyAsleep = false;
  for (const auto& ap : actors_)
    anyAsleep = anyAsleep || (ap->blueprint_ && ap->sleeping_);
  for (std::size_t k = 0; anyAsleep && k < nPairs; ++k) {
    Actor* A = owner_[pairA_[k]];
    Actor* B = owner_[pairB_[k]];
    if (A->sleeping_ && !B->sleeping_ && B->stillTime_ <= 0.0f) A->Wake();
    if (B->sleeping_ && !A->sleeping_ && A->stillTime_ <= 0.0f) B->Wake();
  }

  awake_.clear();
  int awakeParticles = 0;
  int particles = 0;
  for (auto& ap : actors_) {
    Actor& actor = *ap;
    if (!actor.blueprint_) continue;
    particles += actor.count_;
    const bool asleep = actor.sleeping_;
    for (int i = actor.first_; i < actor.first_ + actor.count_; ++i) {
      wc_[i] = asleep ? 0.0f : w_[i];
      travel_[i] = 0.0f;
    }
    if (!asleep) {
      awake_.push_back(&actor);
      awakeParticles += actor.count_;
    }
  }
  stats_.particles = particles;
  stats_.awakeParticles = awakeParticles;

  SpreadUnits(nPairs, kPairRun, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const Actor* A = owner_[pairA_[k]];
      const Actor* B = owner_[pairB_[k]];
      pairR_[k] = A->radius_ + B->radius_;
      pairActive_[k] = !(A->sleeping_ && B->sleeping_);
    }
  });
  activePairs_.clear();
  for (std::size_t k = 0; k < nPairs; ++k)
    if (pairActive_[k]) activePairs_.push_back(static_cast<int>(k));
  near_.clear();
  RestoreSides();
  StaticPairDistances();
}

namespace {
inline std::uint64_t PairKey(int a, int b) {
  return ((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b)) + 1;
}
inline std::size_t PairSlot(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}
}  // namespace

// Pairs are found afresh every step, but a pair that was touching keeps the side it was on:
// read back from the end of the last step, not taken from where it now overlaps.
void Solver::RestoreSides() {
  if (carryCount_ == 0) return;
  const std::size_t mask = carryKey_.size() - 1;
  const std::size_t nPairs = pairA_.size();
  SpreadUnits(nPairs, kPairRun, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const std::uint64_t key = PairKey(pairA_[k], pairB_[k]);
      for (std::size_t slot = PairSlot(key, mask);; slot = (slot + 1) & mask) {
        if (carryKey_[slot] == 0) break;
        if (carryKey_[slot] == key) {
          pairRef_[k] = carryRef_[slot];
          pairState_[k] = carryState_[slot];
          break;
        }
      }
    }
  });
}

void Solver::KeepSides() {
  std::size_t near = 0;
  for (std::size_t k = 0; k < pairA_.size(); ++k)
    near += (pairState_[k] & kNear) ? 1 : 0;
  carryCount_ = near;
  if (near == 0) return;
  std::size_t size = 64;
  while (size < 2 * near)
    size <<= 1;
  carryKey_.assign(size, 0);
  carryRef_.resize(size);
  carryState_.resize(size);
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    if (!(pairState_[k] & kNear)) continue;
    const std::uint64_t key = PairKey(pairA_[k], pairB_[k]);
    std::size_t slot = PairSlot(key, mask);
    while (carryKey_[slot] != 0)
      slot = (slot + 1) & mask;
    carryKey_[slot] = key;
    carryRef_[slot] = pairRef_[k];
    carryState_[slot] = pairState_[k];
  }
}

void Solver::StaticPairDistances() {
  // Ropes asleep on each other still report their contact every step.
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    if (pairActive_[k]) continue;
    const int a = pairA_[k], b = pairB_[k];
    float s, t;
    ClosestParams(x_[a], x_[a + 1], x_[b], x_[b + 1], s, t);
    const glm::vec3 d = Lerp(x_[a], x_[a + 1], s) - Lerp(x_[b], x_[b + 1], t);
    const float len = glm::length(d);
    pairMin_[k] = len - owner_[a]->radius_ - owner_[b]->radius_;
    if (!(pairState_[k] & kNear) && len > 1e-7f) {
      pairRef_[k] = d / len;
      pairState_[k] = kNear;
    }
    pairMinN_[k] = len > 1e-7f ? d / len : FallbackNormal(x_[a + 1] - x_[a], x_[b + 1] - x_[b]);
  }
}

template <class Fn>
void Solver::Spread(std::size_t count, Fn&& fn) {
  workers_->Run(static_cast<int>(count), [&fn](int i) { fn(static_cast<std::size_t>(i)); });
}

template <class Fn>
void Solver::SpreadUnits(std::size_t n, std::size_t size, Fn&& fn) {
  Spread(Units(n, size),
         [&fn, n, size](std::size_t u) { fn(u, u * size, std::min(n, (u + 1) * size)); });
}

void Solver::Substep(float h, int k, int count) {
  // A sleeping rope's pins still follow their targets; its particles take no other pass.
  const float alpha = static_cast<float>(k + 1) / static_cast<float>(count);
  for (const auto& ap : actors_)
    if (ap->blueprint_ && ap->sleeping_)
      for (int p = ap->pinFirst_; p < ap->pinFirst_ + ap->pinCount_; ++p)
        x_[pinIndex_[p]] = Lerp(pinStart_[p], pinEnd_[p], alpha);
  Spread(blocks_.size(), [&](std::size_t b) { MoveRopes(b, h, k, count); });
  CollidePairs(k == 0);
}

void Solver::PlanBlocks() {
  blocks_.clear();
  int rows = 0;
  for (std::size_t r = 0; r < awake_.size(); r += 4) {
    Block b{{nullptr, nullptr, nullptr, nullptr}, 0, rows};
    for (std::size_t l = 0; l < 4 && r + l < awake_.size(); ++l) {
      b.rope[l] = awake_[r + l];
      b.rows = std::max(b.rows, b.rope[l]->count_);
    }
    rows += b.rows;
    blocks_.push_back(b);
  }
  const std::size_t n = static_cast<std::size_t>(rows);
  laneX_.resize(n * 12);
  laneXp_.resize(n * 12);
  laneV_.resize(n * 12);
  laneXm_.resize(n * 12);
  laneTravel_.resize(n * 4);
  laneFixed_.resize(n * 16);
  laneTether_.resize(n * 8);
  laneBend_.resize(n * 8);
}

// The particle passes of one block of four ropes, which touch only the block's own particles.
// Each lane does what a loop over its rope alone would, operation for operation, so the
// result is the same to the bit; where that loop would skip a particle, the lane keeps it.
void Solver::MoveRopes(std::size_t index, float h, int k, int count) {
  const Block& blk = blocks_[index];
  const bool first = k == 0;
  const float alpha = static_cast<float>(k + 1) / static_cast<float>(count);
  const float damp = std::max(0.0f, 1.0f - def_.damping * h);
  const float invH = 1.0f / h;
  const float bendAlpha = def_.bendCompliance * invH * invH;
  const int rows = blk.rows;
  const std::size_t at = static_cast<std::size_t>(blk.at);
  float* const X = laneX_.data() + at * 12;
  float* const XP = laneXp_.data() + at * 12;
  float* const V = laneV_.data() + at * 12;
  float* const XM = laneXm_.data() + at * 12;
  float* const TR = laneTravel_.data() + at * 4;
  float* const F = laneFixed_.data() + at * 16;
  int* const T = laneTether_.data() + at * 8;
  float* const B = laneBend_.data() + at * 8;
  int lo[4], n[4];
  F4 scale{}, radius{}, vmax{};
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    lo[l] = rope ? rope->first_ : 0;
    n[l] = rope ? rope->count_ : 0;
    scale[l] = rope ? rope->scale_ : 0.0f;
    radius[l] = rope ? rope->radius_ : 0.0f;
    vmax[l] = rope ? def_.maxTravel * rope->radius_ * invH : 0.0f;
  }

  // In: the positions, and once a step what stays through it. Padding is still and held.
  if (first) {
    std::fill(X, X + static_cast<std::size_t>(rows) * 12, 0.0f);
    std::fill(V, V + static_cast<std::size_t>(rows) * 12, 0.0f);
    std::fill(F, F + static_cast<std::size_t>(rows) * 16, 0.0f);
    std::fill(T, T + static_cast<std::size_t>(rows) * 8, -1);
    for (int l = 0; l < 4; ++l) {
      std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xs_.data() + lo[l]);
      for (int j = 0; j < n[l]; ++j) {
        const int i = lo[l] + j;
        PutLane(V + j * 12, l, v_[i]);
        float* f = F + j * 16;
        f[l] = w_[i];
        f[4 + l] = restNext_[i];
        f[8 + l] = tetherLenA_[i];
        f[12 + l] = tetherLenB_[i];
        T[j * 8 + l] = tetherA_[i] >= 0 ? tetherA_[i] - lo[l] : -1;
        T[j * 8 + 4 + l] = tetherB_[i] >= 0 ? tetherB_[i] - lo[l] : -1;
      }
    }
    // Each triple's weight and step (bendAlpha is the same all step).
    for (int i = 1; i + 1 < rows; ++i) {
      const F4 w0 = LoadLane(F + (i - 1) * 16), w1 = LoadLane(F + i * 16);
      const F4 w2 = LoadLane(F + (i + 1) * 16);
      const F4 wsum = (w0 + 4.0f * w1 + w2) * (1.0f / 9.0f);
      StoreLane(B + i * 8, wsum);
      StoreLane(B + i * 8 + 4, -1.0f / (wsum + bendAlpha));
    }
  }
  for (int l = 0; l < 4; ++l) {
    std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xp_.data() + lo[l]);
    for (int j = 0; j < n[l]; ++j)
      PutLane(X + j * 12, l, x_[lo[l] + j]);
  }

  // Predict. The velocity of the substep before is taken here rather than in a pass of its own.
  const Four gh = Splat(def_.gravity * h);
  const F4 vmax2 = vmax * vmax;
  for (int j = 0; j < rows; ++j) {
    const Four xi = LoadRow(X + j * 12);
    Four vi = first ? LoadRow(V + j * 12) : (xi - LoadRow(XP + j * 12)) * invH;
    StoreRow(XP + j * 12, xi);
    vi = (vi + gh) * damp;
    const F4 s2 = Dot(vi, vi);
    const I4 fast = s2 > vmax2;
    if (Any(fast)) vi = Select(fast, vi * (vmax / Sqrt(s2)), vi);
    StoreRow(X + j * 12, Select(LoadLane(F + j * 16) != 0.0f, xi + vi * h, xi));
  }
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    if (!rope) continue;
    for (int p = rope->pinFirst_; p < rope->pinFirst_ + rope->pinCount_; ++p)
      PutLane(X + (pinIndex_[p] - lo[l]) * 12, l, Lerp(pinStart_[p], pinEnd_[p], alpha));
  }

  // Stretch, zero compliance, swept from one end and then, next substep, from the other, so
  // neither end lags. Each sweep is one long chain of dependent steps, the four ropes' side by
  // side. Link j joins rows j and j + 1.
  const I4 links = I4{n[0], n[1], n[2], n[3]} - 1;
  auto link = [&](int j, Four& a, Four& b) {
    const F4 wa = LoadLane(F + j * 16), wb = LoadLane(F + (j + 1) * 16);
    const F4 wsum = wa + wb;
    const Four d = b - a;
    const F4 len2 = Dot(d, d);
    const F4 len = Sqrt(len2);
    const Four corr = d * ((len - LoadLane(F + j * 16 + 4) * scale) / (len * wsum));
    const I4 on = (I4{} + j < links) & (wsum != 0.0f) & (len2 >= 1e-18f);
    a = Select(on, a + corr * wa, a);
    b = Select(on, b - corr * wb, b);
  };
  if (rows > 1) {
    if (k % 2 == 0) {
      Four a = LoadRow(X);
      for (int j = 0; j + 1 < rows; ++j) {
        Four b = LoadRow(X + (j + 1) * 12);
        link(j, a, b);
        StoreRow(X + j * 12, a);
        a = b;
      }
      StoreRow(X + (rows - 1) * 12, a);
    } else {
      Four b = LoadRow(X + (rows - 1) * 12);
      for (int j = rows - 2; j >= 0; --j) {
        Four a = LoadRow(X + j * 12);
        link(j, a, b);
        StoreRow(X + (j + 1) * 12, b);
        b = a;
      }
      StoreRow(X, b);
    }
  }

  // Bending: the middle particle is drawn towards the centroid of its triple, in three
  // interleaved passes, so no triple waits on the one before.
  const I4 counts{n[0], n[1], n[2], n[3]};
  if (bendAlpha < 1e9f)
    for (int color = 0; color < 3; ++color)
      for (int i = 1 + color; i + 1 < rows; i += 3) {
        const F4 w0 = LoadLane(F + (i - 1) * 16), w1 = LoadLane(F + i * 16);
        const F4 w2 = LoadLane(F + (i + 1) * 16);
        const F4 wsum = LoadLane(B + i * 8);
        const Four x0 = LoadRow(X + (i - 1) * 12), x1 = LoadRow(X + i * 12);
        const Four x2 = LoadRow(X + (i + 1) * 12);
        const Four d = x1 - (x0 + x1 + x2) * (1.0f / 3.0f);
        const I4 on = (I4{} + (i + 1) < counts) & (wsum != 0.0f) & (Dot(d, d) >= 1e-18f);
        const Four nn = d * LoadLane(B + i * 8 + 4);  // d/|d| times the step
        StoreRow(X + (i - 1) * 12, Select(on, x0 - nn * (w0 * (1.0f / 3.0f)), x0));
        StoreRow(X + i * 12, Select(on, x1 + nn * (w1 * (2.0f / 3.0f)), x1));
        StoreRow(X + (i + 1) * 12, Select(on, x2 - nn * (w2 * (1.0f / 3.0f)), x2));
      }

  // Tethers (one-sided: only the free particle moves), then the board, particle by particle.
  // A tether's far end is held, so no particle here moves it.
  const bool hasPlane = plane_.has_value();
  const Four planeN = Splat(hasPlane ? plane_->normal : glm::vec3(0.0f));
  const float planeOffset = hasPlane ? plane_->offset : 0.0f;
  const F4 mu = F4{} + def_.friction;
  I4 lastTo[2] = {I4{} - 2, I4{} - 2};  // most rows share their tethers' ends with the last
  Four xt[2];
  for (int j = 0; j < rows; ++j) {
    const I4 free = LoadLane(F + j * 16) != 0.0f;
    Four xi = LoadRow(X + j * 12);
    for (int side = 0; side < 2; ++side) {
      I4 to;
      std::memcpy(&to, T + j * 8 + side * 4, sizeof to);
      if (std::memcmp(&to, &lastTo[side], sizeof to) != 0) {
        xt[side] = Gather(X, to);
        lastTo[side] = to;
      }
      const F4 l = LoadLane(F + j * 16 + 8 + side * 4) * scale;
      const Four d = xi - xt[side];
      const F4 d2 = Dot(d, d);
      const I4 taut = free & (to >= 0) & (d2 > l * l);
      if (Any(taut)) xi = Select(taut, xi - d * (1.0f - l / Sqrt(d2)), xi);
    }
    const F4 dist = Dot(planeN, xi) - planeOffset - radius;
    const I4 onBoard = free & (dist < 0.0f);
    if (hasPlane && Any(onBoard)) {
      const F4 pen = -dist;
      const Four xc = xi + planeN * pen;
      const Four rel = xc - LoadRow(XP + j * 12);
      const Four tang = rel - planeN * Dot(rel, planeN);
      const F4 tl2 = Dot(tang, tang);
      const F4 limit = mu * pen;
      const I4 held = tl2 <= limit * limit;
      const Four slide =
          Any(onBoard & ~held) ? Select(held, tang, tang * (limit / Sqrt(tl2))) : tang;
      xi = Select(onBoard, xc - slide, xi);
    }
    StoreRow(X + j * 12, xi);
  }

  // Out; boxes, rare, particle by particle.
  const bool hasBoxes = !boxes_.empty();
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    if (!rope) continue;
    for (int j = 0; j < n[l]; ++j) {
      const int i = lo[l] + j;
      x_[i] = GetLane(X + j * 12, l);
      if (hasBoxes && w_[i] != 0.0f) {
        CollideBoxes(i, rope->radius_);
        PutLane(X + j * 12, l, x_[i]);
      }
    }
  }
  // How far each particle may have moved since this step's first measurements: the sum of its
  // moves between measurements, each taken along the axes (never less than its length).
  for (int j = 0; j < rows; ++j) {
    const Four xi = LoadRow(X + j * 12);
    const Four d = xi - LoadRow(XM + j * 12);
    const F4 sum = LoadLane(TR + j * 4) + Abs(d.x) + Abs(d.y) + Abs(d.z);
    StoreLane(TR + j * 4, first ? F4{} : sum);
    StoreRow(XM + j * 12, xi);
  }
  for (int l = 0; l < 4; ++l)
    for (int j = 0; j < n[l]; ++j)
      travel_[lo[l] + j] = TR[j * 4 + l];
}

void Solver::CollideBoxes(int i, float r) {
  const float mu = def_.friction;
  for (const auto& [id, box] : boxes_) {
    const glm::vec3 local = box.pose.InverseTransformPoint(x_[i]);
    const glm::vec3 he = box.halfExtents;
    if (std::abs(local.x) > he.x + r || std::abs(local.y) > he.y + r ||
        std::abs(local.z) > he.z + r)
      continue;
    const glm::vec3 q = glm::clamp(local, -he, he);
    const glm::vec3 diff = local - q;
    const float d2 = glm::dot(diff, diff);
    glm::vec3 nl;
    float pen;
    if (d2 > 1e-12f) {
      const float len = std::sqrt(d2);
      if (len >= r) continue;
      nl = diff / len;
      pen = r - len;
    } else {
      // Inside: leave through the nearest face.
      const glm::vec3 depth = he - glm::abs(local);
      int axis = 0;
      if (depth.y < depth[axis]) axis = 1;
      if (depth.z < depth[axis]) axis = 2;
      nl = glm::vec3(0.0f);
      nl[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
      pen = depth[axis] + r;
    }
    BoardContact(x_[i], xp_[i], box.pose.rotation * nl, pen, mu);
  }
}

// Where a pair ended its last substep (x holds those positions): on the right side the
// reference follows the pair round (it turns little in a substep, also when one slides round
// the other's end); on the wrong side it is kept, so the next substep pushes the pair back, and
// with both closest points inside the segments that is a pass-through.
inline bool Solver::Settle(std::size_t k, const glm::vec3* x) {
  const int a = pairA_[k], b = pairB_[k];
  const float s = pairS_[k], t = pairT_[k];
  const glm::vec3 d = Lerp(x[a], x[a + 1], s) - Lerp(x[b], x[b + 1], t);
  if (glm::dot(d, pairRef_[k]) < 0.0f) {
    constexpr float kIn = 1e-3f;
    const bool interior = s > kIn && s < 1.0f - kIn && t > kIn && t < 1.0f - kIn;
    if (interior && !(pairState_[k] & kCrossed)) {
      pairState_[k] |= kCrossed;
      return true;
    }
    return false;
  }
  pairState_[k] &= static_cast<std::uint8_t>(~kCrossed);
  // Deep in each other the direction between the cores says little: keep the last good one.
  const float R = pairR_[k];
  if (glm::dot(d, d) > 0.25f * R * R) pairRef_[k] = d;
  return false;
}

// Settles the pairs within reach (each run apart), counting the pass-throughs.
void Solver::SettleNear(const glm::vec3* x) {
  const std::size_t runs = Units(near_.size(), kPairRun);
  if (runs_.size() < runs) runs_.resize(runs);
  SpreadUnits(near_.size(), kPairRun, [&](std::size_t r, std::size_t begin, std::size_t end) {
    std::int64_t crossed = 0;
    for (std::size_t i = begin; i < end; ++i)
      crossed += Settle(static_cast<std::size_t>(near_[i]), x) ? 1 : 0;
    runs_[r].crossed = crossed;
  });
  for (std::size_t r = 0; r < runs; ++r)
    passThroughs_ += runs_[r].crossed;
}

// One pair of the measuring pass, from its closest points and their difference.
[[gnu::always_inline]] inline void Solver::MeasureOne(std::size_t k, float s, float t,
                                                      const glm::vec3& d, PairRun& out) {
  const glm::vec3* const xp = xp_.data();
  const int a = pairA_[k], b = pairB_[k];
  const float R = pairR_[k];
  const float reach = R + def_.contactMargin;
  // Never below zero: the bound must not let a pair reach touching unmeasured.
  const float floor = std::max(def_.contactFloor, 0.0f);
  const float d2 = glm::dot(d, d);
  if (!(pairState_[k] & kNear)) {
    if (d2 >= reach * reach) {  // near the bounds, not the surfaces
      pairSlack_[k] = std::sqrt(d2) - reach;
      return;
    }
    // Coming within reach: remember which side of each other the two were on at the start
    // of this substep, when they were still apart.
    float s0, t0;
    ClosestParams(xp[a], xp[a + 1], xp[b], xp[b + 1], s0, t0);
    const glm::vec3 d0 = Lerp(xp[a], xp[a + 1], s0) - Lerp(xp[b], xp[b + 1], t0);
    pairRef_[k] =
        glm::dot(d0, d0) > 1e-14f ? d0 : FallbackNormal(xp[a + 1] - xp[a], xp[b + 1] - xp[b]);
    pairState_[k] = kNear;
  }
  pairS_[k] = s;
  pairT_[k] = t;
  const bool right = RightSide(d, d2, pairRef_[k]);
  if (right && d2 >= reach * reach) {  // gone out of reach the right way round
    pairSlack_[k] = std::sqrt(d2) - reach;
    pairState_[k] = 0;
    return;
  }
  glm::vec3 n;
  const float C = Depth(d, d2, pairRef_[k], right, R, n);
  out.near.push_back(static_cast<int>(k));
  if (C < pairMin_[k]) {
    pairMin_[k] = C;
    pairMinN_[k] = n;
  }
  if (C < 0.0f)
    out.touching.push_back(static_cast<int>(k));
  else if (C > floor)  // cannot come below the floor before its particles move that far
    pairSlack_[k] = C - floor;
}

// One run of active pairs. A pair last seen `slack` beyond reach cannot have come within it
// before its four particles have moved that far between them. The others are screened by the
// gap between the two segments' boxes (a distance the segments are at least apart), and those
// within reach are measured against this substep's positions, side by side.
void Solver::ScreenAndMeasure(std::size_t run, std::size_t begin, std::size_t end, bool first) {
  PairRun& out = runs_[run];
  // The run's pairs within reach at the end of the substep before (both lists go by pair
  // index): where did they end it?
  out.crossed = 0;
  if (!first) {
    auto i = std::lower_bound(near_.begin(), near_.end(), activePairs_[begin]);
    for (; i != near_.end() && *i <= activePairs_[end - 1]; ++i)
      out.crossed += Settle(static_cast<std::size_t>(*i), xp_.data()) ? 1 : 0;
  }
  out.screened.clear();
  out.near.clear();
  out.touching.clear();
  const float margin = def_.contactMargin;
  const glm::vec3* const x = x_.data();
  const int* const pa = pairA_.data();
  const int* const pb = pairB_.data();
  const float* const pr = pairR_.data();
  const float* const travel = travel_.data();
  std::uint8_t* const state = pairState_.data();
  float* const slack = pairSlack_.data();
  float* const base = pairBase_.data();
  for (std::size_t i = begin; i < end; ++i) {
    const int kk = activePairs_[i];
    const std::size_t k = static_cast<std::size_t>(kk);
    const int a = pa[k], b = pb[k];
    const float moved = travel[a] + travel[a + 1] + travel[b] + travel[b + 1];
    if (moved - base[k] < slack[k]) continue;
    const glm::vec3& a0 = x[a];
    const glm::vec3& a1 = x[a + 1];
    const glm::vec3& b0 = x[b];
    const glm::vec3& b1 = x[b + 1];
    const float gx = std::max(std::min(a0.x, a1.x) - std::max(b0.x, b1.x),
                              std::min(b0.x, b1.x) - std::max(a0.x, a1.x));
    const float gy = std::max(std::min(a0.y, a1.y) - std::max(b0.y, b1.y),
                              std::min(b0.y, b1.y) - std::max(a0.y, a1.y));
    const float gz = std::max(std::min(a0.z, a1.z) - std::max(b0.z, b1.z),
                              std::min(b0.z, b1.z) - std::max(a0.z, a1.z));
    const float gap = std::max(gx, std::max(gy, gz)) - (pr[k] + margin);
    base[k] = moved;
    slack[k] = gap;
    if (gap > 0.0f) {
      state[k] = 0;
      continue;
    }
    out.screened.push_back(kk);
  }
  const int* const screened = out.screened.data();
  const std::size_t m = out.screened.size();
  // A batch of fours is measured before any is taken in, so the fours' long chains of
  // divisions overlap.
  constexpr std::size_t kBatch = 8;
  for (std::size_t b0 = 0; b0 < m; b0 += 4 * kBatch) {
    const std::size_t bEnd = std::min(m, b0 + 4 * kBatch);
    int chunk[kBatch][4];
    Measured four[kBatch];
    for (std::size_t g = 0; b0 + 4 * g < bEnd; ++g) {
      const std::size_t i0 = b0 + 4 * g;
      const std::size_t lanes = std::min<std::size_t>(4, bEnd - i0);
      for (std::size_t l = 0; l < 4; ++l)
        chunk[g][l] = screened[i0 + std::min(l, lanes - 1)];
      MeasureFour(x, pa, pb, chunk[g], four[g]);
    }
    for (std::size_t i = b0; i < bEnd; ++i) {
      const std::size_t g = (i - b0) / 4, l = (i - b0) % 4;
      MeasureOne(static_cast<std::size_t>(chunk[g][l]), four[g].s[l], four[g].t[l],
                 glm::vec3(four[g].dx[l], four[g].dy[l], four[g].dz[l]), out);
    }
  }
}

void Solver::CollidePairs(bool first) {
  // Settled, screened and measured run by run (nothing there writes a particle), then joined in
  // order; the few that touch are solved after, in order. The pairs still within reach stay on
  // the list, for the sides to be settled at the substep's end.
  const std::size_t runs = Units(activePairs_.size(), kPairRun);
  if (runs_.size() < runs) runs_.resize(runs);
  SpreadUnits(activePairs_.size(), kPairRun,
              [this, first](std::size_t r, std::size_t b, std::size_t e) {
                ScreenAndMeasure(r, b, e, first);
              });
  for (std::size_t r = 0; r < runs; ++r)
    passThroughs_ += runs_[r].crossed;
  near_.clear();
  touching_.clear();
  for (std::size_t r = 0; r < runs; ++r) {
    near_.insert(near_.end(), runs_[r].near.begin(), runs_[r].near.end());
    touching_.insert(touching_.end(), runs_[r].touching.begin(), runs_[r].touching.end());
  }

  const float mu = def_.friction;
  glm::vec3* const x = x_.data();
  const glm::vec3* const xp = xp_.data();
  const float* const wc = wc_.data();
  const int* const pa = pairA_.data();
  const int* const pb = pairB_.data();
  const float* const pr = pairR_.data();
  glm::vec3* const ref = pairRef_.data();
  for (const int kk : touching_) {
    const std::size_t k = static_cast<std::size_t>(kk);
    const int a = pa[k], b = pb[k];
    const float R = pr[k];
    glm::vec3& a0 = x[a];
    glm::vec3& a1 = x[a + 1];
    glm::vec3& b0 = x[b];
    glm::vec3& b1 = x[b + 1];
    // Pairs solved before this one may have moved it: measured again where it now is.
    float s, t;
    ClosestParams(a0, a1, b0, b1, s, t);
    pairS_[k] = s;
    pairT_[k] = t;
    const glm::vec3 d = Lerp(a0, a1, s) - Lerp(b0, b1, t);
    const float d2 = glm::dot(d, d);
    glm::vec3 n;
    const float C = Depth(d, d2, ref[k], RightSide(d, d2, ref[k]), R, n);
    if (C >= 0.0f) continue;
    const float wa0 = wc[a] * (1.0f - s), wa1 = wc[a + 1] * s;
    const float wb0 = wc[b] * (1.0f - t), wb1 = wc[b + 1] * t;
    const float W = wa0 * (1.0f - s) + wa1 * s + wb0 * (1.0f - t) + wb1 * t;
    if (W <= 1e-9f) continue;  // both held: nothing can give
    // Touching right by a held particle, the free one would have to swing the segment round
    // by an unbounded amount: the floor keeps a contact there from flinging it. A deep or
    // crossed pair is undone over a few substeps rather than in one jolt.
    const float invW = 1.0f / std::max(W, 0.25f);
    const glm::vec3 push = n * (-std::max(C, -0.5f * R) * invW);
    a0 += push * wa0;
    a1 += push * wa1;
    b0 -= push * wb0;
    b1 -= push * wb1;
    // Friction on the contact points' relative sliding over this substep: held below the
    // static limit, slowed above it.
    const glm::vec3 rel = (Lerp(a0, a1, s) - Lerp(xp[a], xp[a + 1], s)) -
                          (Lerp(b0, b1, t) - Lerp(xp[b], xp[b + 1], t));
    const glm::vec3 tang = rel - n * glm::dot(rel, n);
    const float tl2 = glm::dot(tang, tang);
    if (tl2 <= 1e-24f) continue;
    const float limit = mu * -C;
    const float f = tl2 <= limit * limit ? 1.0f : limit / std::sqrt(tl2);
    const glm::vec3 corr = tang * (f * invW);
    a0 -= corr * wa0;
    a1 -= corr * wa1;
    b0 += corr * wb0;
    b1 += corr * wb1;
  }
}

void Solver::EndSubsteps(float h) {
  const float invH = 1.0f / h;
  SpreadUnits(awake_.size(), kRopeGroup, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      const int lo = awake_[r]->first_, hi = lo + awake_[r]->count_;
      for (int i = lo; i < hi; ++i)
        v_[i] = (x_[i] - xp_[i]) * invH;
    }
  });
  SettleNear(x_.data());
}

// By particleA, then particleB: two counting sorts over the solver indices, the second stable.
// Each (A, B) comes once, so the order is the one a comparison sort gives.
void Solver::SortContacts() {
  const std::size_t n = contacts_.size();
  if (n < 2) return;
  contactSorted_.resize(n);
  auto pass = [this](const std::vector<Contact>& from, std::vector<Contact>& to, auto key) {
    contactCount_.assign(x_.size() + 1, 0);
    for (const Contact& c : from)
      ++contactCount_[static_cast<std::size_t>(key(c)) + 1];
    for (std::size_t i = 1; i < contactCount_.size(); ++i)
      contactCount_[i] += contactCount_[i - 1];
    for (const Contact& c : from)
      to[static_cast<std::size_t>(contactCount_[static_cast<std::size_t>(key(c))]++)] = c;
  };
  pass(contacts_, contactSorted_, [](const Contact& c) { return c.particleB; });
  pass(contactSorted_, contacts_, [](const Contact& c) { return c.particleA; });
}

void Solver::FinishStep(float dt) {
  const float sleep2 = def_.sleepSpeed * def_.sleepSpeed;
  for (Actor* actor : awake_) {
    const int first = actor->first_, last = first + actor->count_;
    // Judged by the whole step's travel: a particle held by friction may still tremble by a
    // hair inside the substeps without going anywhere.
    float max2 = 0.0f;
    for (int i = first; i < last; ++i) {
      const glm::vec3 d = x_[i] - xs_[i];
      max2 = std::max(max2, glm::dot(d, d));
    }
    if (max2 < sleep2 * dt * dt)
      actor->stillTime_ += dt;
    else
      actor->stillTime_ = 0.0f;
    if (def_.sleepSpeed > 0.0f && actor->stillTime_ >= def_.sleepTime) {
      actor->sleeping_ = true;
      for (int i = first; i < last; ++i)
        v_[i] = glm::vec3(0.0f);
    }
  }

  contacts_.clear();
  const float margin = def_.contactMargin;
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    if (!(pairMin_[k] < margin)) continue;
    contacts_.push_back({pairA_[k], pairB_[k], pairMin_[k], pairMinN_[k]});
    contacts_.push_back({pairB_[k], pairA_[k], pairMin_[k], -pairMinN_[k]});
  }
  SortContacts();
  stats_.contacts = static_cast<int>(contacts_.size());
  KeepSides();
}

}  // namespace rope
