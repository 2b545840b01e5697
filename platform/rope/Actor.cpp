/*
 * Manages a rope between solver steps: it takes a run of particle indices for a layout, gives it
 * back, and changes the settings. Particle state stays in the solver, so positions are read there
 * through first_. Layout, phase and length changes wake the rope so that the next step moves it
 * again.
 */
#include "platform/rope/Actor.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/rope/Solver.h"

namespace rope {

Actor::~Actor() = default;

void Actor::AssignBlueprint(std::shared_ptr<const Blueprint> blueprint) {
  ClearBlueprint();
  if (!blueprint) return;
  blueprint_ = std::move(blueprint);
  radius_ = blueprint_->Radius();
  baseLength_ = blueprint_->RestLength();
  scale_ = 1.0f;
  lengthChange_ = 0.0f;
  solver_->Place(*this);
  Wake();
}

void Actor::ClearBlueprint() {
  if (!blueprint_) return;
  for (auto& a : attachments_) {
    a->Unbind();
    a->group_ = -1;
  }
  // Release reads first_ and count_ to find the run, so both are reset only afterwards.
  solver_->Release(*this);
  blueprint_.reset();
  first_ = -1;
  count_ = 0;
  baseLength_ = 0.0f;
  scale_ = 1.0f;
}

void Actor::Origin(const Pose& pose) {
  if (!pose.IsUsable()) {
    platform::Log::Warning("rope '" + name_ +
                           "': its origin is not finite or too far; kept as it was");
    return;
  }
  origin_ = pose;
}

void Actor::Phase(int phase) {
  if (phase == phase_) return;
  phase_ = phase;
  Wake();
}

void Actor::RestLength(float length) {
  if (!blueprint_ || !(baseLength_ > 0.0f) || !std::isfinite(length)) return;
  // A rope never folds to nothing: the constraints need a length to work with.
  const float scale = std::max(length / baseLength_, 1e-3f);
  // Adds up absolute changes: a rope of length 2 shortened to 1.5 and set back to 2 counts 1.0,
  // though its length ends where it began.
  lengthChange_ += std::abs(scale - scale_) * baseLength_;
  scale_ = scale;
  Wake();
}

glm::vec3 Actor::Position(int local) const {
  return solver_->Position(first_ + local);
}

void Actor::CopyPositions(std::vector<glm::vec3>& out) const {
  out.resize(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i)
    out[i] = solver_->Position(first_ + i);
}

Attachment& Actor::AddAttachment() {
  attachments_.push_back(std::unique_ptr<Attachment>(new Attachment(*this)));
  return *attachments_.back();
}

void Actor::Wake() {
  sleeping_ = false;
  stillTime_ = 0.0f;
}

}  // namespace rope
