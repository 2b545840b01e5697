/*
 * Owns the ropes and moves their particles in fixed substeps. Particle data lies in parallel
 * arrays sharing one solver index; Place gives a rope a contiguous run and Release queues it for
 * reuse. Advance cuts frame time into steps. Each step prepares the pins, builds collision pairs,
 * runs the substeps, then decides which ropes sleep and fills the contact report before listeners
 * are called. Changing the ground or the boxes wakes the ropes, because a sleeping rope is left
 * out of the passes that would respond to it.
 */
#include "platform/rope/Solver.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/rope/SolverCore.h"
#include "platform/rope/SolverSegments.h"
#include "platform/rope/SolverWide.h"

namespace rope {

using segments::ClosestParams;
using segments::Lerp;

namespace lanes {
namespace {
// The wide functions are compiled for x86-64-v3 and would stop on an illegal instruction on a
// processor without it. Clang builds test single features, other wide builds ask for the level by
// name.
bool ProcessorIsWide() {
#if RG_ROPE_WIDE && !defined(__clang__)
  return __builtin_cpu_supports("x86-64-v3");
#elif RG_ROPE_WIDE
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("f16c") && __builtin_cpu_supports("movbe");
#else
  return false;
#endif
}
std::atomic<bool> forceBaseline{false};
}  // namespace

bool WideAvailable() {
  // The processor is asked once, on the first call, and the answer is kept.
  static const bool wide = ProcessorIsWide();
  return wide;
}
bool Wide() {
  return WideAvailable() && !forceBaseline.load(std::memory_order_relaxed);
}
// Can only switch the wide path off: passing false does not enable it on a processor that lacks
// the features, since Wide() still asks WideAvailable().
void ForceBaseline(bool baseline) {
  forceBaseline.store(baseline, std::memory_order_relaxed);
}
}  // namespace lanes

namespace {

// The largest squared distance between x[i] and from[i] over [first, last).
float MaxMove2(const glm::vec3* x, const glm::vec3* from, int first, int last) {
  float max2 = 0.0f;
  for (int i = first; i < last; ++i) {
    const glm::vec3 d = x[i] - from[i];
    max2 = std::max(max2, glm::dot(d, d));
  }
  return max2;
}

#if RG_ROPE_WIDE
// The same eight at a time: each square as glm::dot adds it, each lane's maximum as
// std::max takes it, and the maximum of them the same in any order (a NaN is passed over).
[[gnu::target("arch=x86-64-v3")]] float MaxMove2Wide(const glm::vec3* x, const glm::vec3* from,
                                                     int first, int last) {
  __m256 max2 = _mm256_setzero_ps();
  int i = first;
  // Handles full groups of eight and leaves the rest to the scalar version: of 20 particles, 16
  // are done here and 4 by MaxMove2.
  for (; i + 8 <= last; i += 8) {
    const wide::Points8 a = wide::LoadPoints8(&x[i].x), b = wide::LoadPoints8(&from[i].x);
    const __m256 dx = _mm256_sub_ps(a.x, b.x), dy = _mm256_sub_ps(a.y, b.y);
    const __m256 dz = _mm256_sub_ps(a.z, b.z);
    const __m256 d2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)),
                                    _mm256_mul_ps(dz, dz));
    max2 = wide::Upper(max2, d2);
  }
  float lanes[8];
  _mm256_storeu_ps(lanes, max2);
  float m = MaxMove2(x, from, i, last);
  for (const float v : lanes)
    m = std::max(m, v);
  return m;
}
#endif

}  // namespace

Solver::Solver(const SolverDef& def) : core_(std::make_unique<SolverCore>(def)) {}

Solver::~Solver() {
  for (auto& a : core_->actors_)
    a->blueprint_.reset();
}

const SolverDef& Solver::Def() const {
  return core_->def_;
}
SolverDef& Solver::MutableDef() {
  return core_->def_;
}

Actor& Solver::AddActor(std::string name) {
  core_->actors_.push_back(std::unique_ptr<Actor>(new Actor(*this, std::move(name))));
  return *core_->actors_.back();
}

void Solver::RemoveActor(Actor& actor) {
  assert(actor.solver_ == this && "actor belongs to another solver");
  // Must come before the erase: it clears the owner_ entries, which would otherwise keep pointing
  // at the destroyed actor, and queues its indices for reuse.
  actor.ClearBlueprint();
  std::erase_if(core_->actors_, [&](const std::unique_ptr<Actor>& a) { return a.get() == &actor; });
}

const std::vector<std::unique_ptr<Actor>>& Solver::Actors() const {
  return core_->actors_;
}

void SolverCore::WakeAll() {
  for (auto& a : actors_)
    a->Wake();
}

void Solver::Ground(const PlaneCollider& plane) {
  core_->plane_ = plane;
  core_->WakeAll();
}

void Solver::ClearGround() {
  core_->plane_.reset();
  core_->WakeAll();
}

int Solver::AddBox(const BoxCollider& box) {
  core_->boxes_.emplace_back(core_->nextBoxId_, box);
  core_->WakeAll();
  // Ids count up and are not taken over from removed boxes, so an old id cannot remove a newer
  // box.
  return core_->nextBoxId_++;
}

void Solver::RemoveBox(int id) {
  if (std::erase_if(core_->boxes_, [id](const auto& b) { return b.first == id; }) > 0)
    core_->WakeAll();
}

const std::vector<Contact>& Solver::Contacts() const {
  return core_->contacts_;
}

Actor* Solver::ActorOf(int solverIndex) const {
  const auto& owner = core_->owner_;
  // Null also comes back for a valid index whose rope was released, so a listener that removes
  // ropes while reading the report must expect it.
  if (solverIndex < 0 || solverIndex >= static_cast<int>(owner.size())) return nullptr;
  return owner[static_cast<std::size_t>(solverIndex)];
}

// There is no range check: the index must lie between 0 and ParticleCapacity() - 1. The same holds
// for Velocity.
glm::vec3 Solver::Position(int solverIndex) const {
  return core_->x_[solverIndex];
}
glm::vec3 Solver::Velocity(int solverIndex) const {
  return core_->v_[solverIndex];
}
int Solver::ParticleCapacity() const {
  return static_cast<int>(core_->x_.size());
}
std::int64_t Solver::PassThroughs() const {
  return core_->passThroughs_;
}
std::int64_t Solver::StepCount() const {
  return core_->steps_;
}
const SolverStats& Solver::Stats() const {
  return core_->stats_;
}

void Solver::Place(Actor& actor) {
  core_->Place(actor);
}
void Solver::Release(Actor& actor) {
  core_->Release(actor);
}

// Takes the front of the first free range that is long enough and grows the arrays only when none
// fits. With ranges {0, 4} and {10, 8} as first and count, a rope of 6 gets indices 10 to 15 and
// leaves {16, 2}.
void SolverCore::Place(Actor& actor) {
  const Blueprint& bp = *actor.blueprint_;
  const int count = bp.ActiveCount();
  int first = -1;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->count >= count) {
      first = it->first;
      it->first += count;
      it->count -= count;
      // Erasing invalidates the iterator, so the loop must be left right after it.
      if (it->count == 0) free_.erase(it);
      break;
    }
  }
  if (first < 0) {
    first = static_cast<int>(x_.size());
    const std::size_t n = static_cast<std::size_t>(first + count);
    // These arrays share one index and must grow together; one left behind would be accessed past
    // its end by the loop below or by a later pass.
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
    // Measured between the layout's own positions, not the transformed ones, so the segments add
    // up to the blueprint's rest length. The last particle has no successor and stores 0.
    restNext_[k] = i + 1 < count ? glm::distance(pos[i], pos[i + 1]) : 0.0f;
    tetherA_[k] = tetherB_[k] = -1;
    tetherLenA_[k] = tetherLenB_[k] = 0.0f;
    owner_[k] = &actor;
  }
  // The weights and tethers set above hold only until the next PrepareStep, which sees this flag
  // and has RefreshPins work them out from the bound attachments.
  actor.pinsDirty_ = true;
}

void SolverCore::Release(Actor& actor) {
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

// Returns the released runs to the free list and joins neighbours, so two short ropes can make
// room for a longer one: {0, 4} and {4, 6} become {0, 10}.
void SolverCore::MergeFreed() {
  if (freedThisStep_.empty()) return;
  free_.insert(free_.end(), freedThisStep_.begin(), freedThisStep_.end());
  freedThisStep_.clear();
  std::sort(free_.begin(), free_.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  // Points at the last merged range. Comparing with it alone is enough because the list is sorted
  // by first index, and element 0 exists because something was just inserted.
  std::size_t out = 0;
  for (std::size_t i = 1; i < free_.size(); ++i) {
    if (free_[out].first + free_[out].count == free_[i].first)
      free_[out].count += free_[i].count;
    else
      free_[++out] = free_[i];
  }
  free_.resize(out + 1);
}

void SolverCore::RefreshPins(Actor& actor) {
  actor.pinsDirty_ = false;
  const int first = actor.first_;
  const int count = actor.count_;
  // Starts with every particle free, so those of an attachment unbound since the last refresh lose
  // their 0. Weights here are exactly 0 or 1, which is why the == tests below work.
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
  // With five particles 0.1 apart, pinned at 0 and 4, particle 1 gets tether A to 0 at length 0.1,
  // and the backward loop gives it tether B to 4 at 0.3. Particles with no pin on a side keep -1
  // there.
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
    // restNext_ belongs to the lower particle of a segment, so walking down adds the entry at i -
    // 1. The test keeps that index inside this rope.
    if (i > first) along += restNext_[i - 1];
  }
}

void Solver::Step(float dt) {
  SolverCore& c = *core_;
  assert(!c.stepping_ && "Solver::Step called from inside a step or its report");
  // Repeats the assertion as a plain return for builds where assert is disabled. The negated
  // comparison also refuses NaN.
  if (c.stepping_ || !(dt > 0.0f) || !std::isfinite(dt)) return;
  c.stepping_ = true;
  c.Step(dt);
  // Raised while stepping_ is still set, so a listener calling Step cannot overwrite the report
  // being read.
  OnParticleCollision.Raise(*this, c.contacts_);
  c.stepping_ = false;
}

void SolverCore::Step(float dt) {
  const int threads = std::max(1, def_.threads);
  if (!workers_ || workers_->Threads() != threads) {
    workers_.reset();  // its helpers stop before new ones start
    workers_ = std::make_unique<Workers>(threads);
  }
  const Workers::Lap lap(*workers_);  // the pool times steps to choose how many helpers to use
  MergeFreed();
  // A setting of 0 or less still gives one substep, which also avoids dividing by zero. With dt
  // 0.02 and 4 substeps, h is 0.005.
  const int n = std::max(1, def_.substeps);
  const float h = dt / static_cast<float>(n);
  // Must precede the substeps, which interpolate between the pin positions recorded here.
  PrepareStep(dt);
  BuildPairs(dt);
  PlanBlocks();
  for (int k = 0; k < n; ++k)
    Substep(h, k, n);
  EndSubsteps(h);
  FinishStep(dt);
  ++steps_;
}

// Carries leftover time to the next call: with stepTime 0.02, a frame of 0.05 runs two steps and
// keeps 0.01. With at most 4 steps per call, a frame of 0.5 runs four and drops the remaining
// 0.42.
int Solver::Advance(float frameTime) {
  const SolverDef& def = core_->def_;
  float& accumulator = core_->accumulator_;
  if (!(frameTime > 0.0f) || !std::isfinite(frameTime) || !(def.stepTime > 0.0f)) return 0;
  accumulator += frameTime;
  int steps = 0;
  while (accumulator >= def.stepTime && steps < def.maxStepsPerAdvance) {
    Step(def.stepTime);
    accumulator -= def.stepTime;
    ++steps;
  }
  if (accumulator >= def.stepTime) accumulator = 0.0f;  // drop a backlog after a stall
  return steps;
}

void SolverCore::PrepareStep(float dt) {
  pinIndex_.clear();
  pinStart_.clear();
  pinEnd_.clear();
  // The distance fallen from rest in one step: gravity 10 and dt 0.02 give 0.002.
  const float fall = 0.5f * glm::length(def_.gravity) * dt * dt;
  for (auto& ap : actors_) {
    Actor& actor = *ap;
    if (!actor.blueprint_) continue;
    for (const auto& att : actor.attachments_)
      att->Bind();  // one whose target was unusable when set binds once it is usable
    // Comes after the Bind calls, since a successful one marks the pins dirty.
    if (actor.pinsDirty_) RefreshPins(actor);
    float pinTravel = 0.0f;
    actor.pinFirst_ = static_cast<int>(pinIndex_.size());
    for (const auto& att : actor.attachments_) {
      if (!att->bound_) continue;
      // Read once for the whole group, so its particles all follow the same pose even if the
      // source changes between calls.
      const Pose pose = att->CurrentPose();
      const bool usable = pose.IsUsable();
      if (usable)
        att->warned_ = false;
      else
        att->WarnUnusable();
      for (std::size_t j = 0; j < att->particles_.size(); ++j) {
        const int idx = actor.first_ + att->particles_[j];
        glm::vec3 end = pose.TransformPoint(att->offsets_[j]);
        // Ending where it starts makes the interpolation hold the particle still and adds nothing
        // to pinTravel.
        if (!usable) end = x_[idx];
        pinIndex_.push_back(idx);
        pinStart_.push_back(x_[idx]);
        pinEnd_.push_back(end);
        pinTravel = std::max(pinTravel, glm::distance(end, x_[idx]));
      }
    }
    actor.pinCount_ = static_cast<int>(pinIndex_.size()) - actor.pinFirst_;
    // Waking comes before travel_ is set, so a rope woken here gets its real reach and not 0. Pin
    // moves of up to 1e-6 do not wake it, which lets a rope rest despite tiny differences in the
    // computed pin positions.
    if (pinTravel > 1e-6f || actor.lengthChange_ > 0.0f) actor.Wake();
    actor.travel_ = actor.sleeping_ ? 0.0f : pinTravel + actor.lengthChange_ + fall;
    // Reset once it is counted, so a length change widens the bounds of one step only.
    actor.lengthChange_ = 0.0f;
  }
}

void SolverCore::Substep(float h, int k, int count) {
  // A sleeping rope's pins still follow their targets; its particles take no other pass.
  const float alpha = static_cast<float>(k + 1) / static_cast<float>(count);
  // With 4 substeps alpha is 0.25, 0.5, 0.75 and 1, so pins arrive at their targets in the last
  // one.
  for (const auto& ap : actors_)
    if (ap->blueprint_ && ap->sleeping_)
      for (int p = ap->pinFirst_; p < ap->pinFirst_ + ap->pinCount_; ++p)
        x_[pinIndex_[p]] = Lerp(pinStart_[p], pinEnd_[p], alpha);
  Spread(blocks_.size(), [&](std::size_t b) { MoveRopes(b, h, k, count); });
  CollidePairs(k == 0);
}

// By particleA, then particleB: two counting sorts over the solver indices, the second stable.
// Each (A, B) comes once, so the order is the one a comparison sort gives.
void SolverCore::SortContacts() {
  const std::size_t n = contacts_.size();
  if (n < 2) return;
  contactSorted_.resize(n);
  auto pass = [this](const std::vector<Contact>& from, std::vector<Contact>& to, auto key) {
    // Counting one place higher makes contactCount_[key] the first output slot of that key after
    // the sums: keys 2, 0, 2 put key 0 at slot 0 and key 2 at slot 1. The increment while copying
    // keeps equal keys in their order.
    contactCount_.assign(x_.size() + 1, 0);
    for (const Contact& c : from)
      ++contactCount_[static_cast<std::size_t>(key(c)) + 1];
    for (std::size_t i = 1; i < contactCount_.size(); ++i)
      contactCount_[i] += contactCount_[i - 1];
    for (const Contact& c : from)
      to[static_cast<std::size_t>(contactCount_[static_cast<std::size_t>(key(c))]++)] = c;
  };
  // The lesser key goes first, so the stable pass by particleA keeps its order. The second pass
  // also brings the result back into contacts_.
  pass(contacts_, contactSorted_, [](const Contact& c) { return c.particleB; });
  pass(contactSorted_, contacts_, [](const Contact& c) { return c.particleA; });
}

void SolverCore::FinishStep(float dt) {
  const float sleep2 = def_.sleepSpeed * def_.sleepSpeed;
  auto maxMove2 = MaxMove2;
#if RG_ROPE_WIDE
  if (lanes::Wide()) maxMove2 = MaxMove2Wide;
#endif
  for (Actor* actor : awake_) {
    const int first = actor->first_, last = first + actor->count_;
    // Judged by the whole step's travel: a particle held by friction may still tremble by a
    // hair inside the substeps without going anywhere.
    const float max2 = maxMove2(x_.data(), xs_.data(), first, last);
    // Compares squares to avoid a root: sleepSpeed 0.01 and dt 0.02 count a rope as still when no
    // particle moved 0.0002 or more. One step above that restarts the count.
    if (max2 < sleep2 * dt * dt)
      actor->stillTime_ += dt;
    else
      actor->stillTime_ = 0.0f;
    if (def_.sleepSpeed > 0.0f && actor->stillTime_ >= def_.sleepTime) {
      actor->sleeping_ = true;
      // Clears leftover velocity, so the rope starts from rest when it is woken.
      for (int i = first; i < last; ++i)
        v_[i] = glm::vec3(0.0f);
    }
  }

  contacts_.clear();
  const float margin = def_.contactMargin;
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    // The negated test also skips a pair whose distance is NaN.
    if (!(pairMin_[k] < margin)) continue;
    contacts_.push_back({pairA_[k], pairB_[k], pairMin_[k], pairMinN_[k]});
    contacts_.push_back({pairB_[k], pairA_[k], pairMin_[k], -pairMinN_[k]});
  }
  SortContacts();
  stats_.contacts = static_cast<int>(contacts_.size());
  KeepSides();
}

}  // namespace rope
