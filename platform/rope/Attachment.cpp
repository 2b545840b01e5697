#include "platform/rope/Attachment.h"

#include <stdexcept>
#include <string>

#include "platform/base/Log.h"
#include "platform/rope/Solver.h"

namespace rope {

void Attachment::Target(const Pose& pose) {
  if (!pose.IsUsable()) {
    WarnUnusable();
    return;
  }
  warned_ = false;
  // A fixed pose is the caller moving the same target: a bound group follows it. Set again
  // unchanged (a caller that sets it every frame), it leaves a resting rope asleep.
  const bool wasFixed = kind_ == Kind::Fixed;
  const bool moved = pose.position != pose_.position || pose.rotation != pose_.rotation;
  kind_ = Kind::Fixed;
  source_ = nullptr;
  pose_ = pose;
  if (bound_ && wasFixed) {
    if (moved) owner_->Wake();
    return;
  }
  Unbind();
  Bind();
}

void Attachment::Target(PoseSource source) {
  if (!source) {
    ClearTarget();
    return;
  }
  // A new source is a new target: bind afresh so the particles do not jump.
  Unbind();
  kind_ = Kind::Source;
  source_ = std::move(source);
  Bind();
}

void Attachment::ClearTarget() {
  Unbind();
  kind_ = Kind::None;
  source_ = nullptr;
}

void Attachment::Group(int index) {
  const Blueprint* bp = owner_->CurrentBlueprint();
  if (!bp || index < 0 || index >= static_cast<int>(bp->Groups().size()))
    throw std::out_of_range("rope attachment: no particle group " + std::to_string(index));
  if (index == group_ && bound_) return;
  Unbind();
  group_ = index;
  Bind();
}

void Attachment::ClearGroup() {
  Unbind();
  group_ = -1;
}

void Attachment::WarnUnusable() {
  if (warned_) return;
  warned_ = true;
  platform::Log::Warning(
      "rope '" + owner_->Name() +
      "': an attachment's target is not finite or too far; its particles hold still");
}

Pose Attachment::CurrentPose() const {
  if (kind_ == Kind::Source && source_) return source_();
  return pose_;
}

void Attachment::Bind() {
  if (bound_ || kind_ == Kind::None || group_ < 0 || !owner_->HasBlueprint()) return;
  const Pose pose = CurrentPose();
  if (!pose.IsUsable()) {  // tried again each step
    WarnUnusable();
    return;
  }
  const auto& group = owner_->CurrentBlueprint()->Groups()[static_cast<std::size_t>(group_)];
  particles_ = group.particles;
  offsets_.resize(particles_.size());
  for (std::size_t j = 0; j < particles_.size(); ++j)
    offsets_[j] = pose.InverseTransformPoint(owner_->Position(particles_[j]));
  bound_ = true;
  owner_->pinsDirty_ = true;
  owner_->Wake();
}

void Attachment::Unbind() {
  if (!bound_) return;
  bound_ = false;
  particles_.clear();
  offsets_.clear();
  owner_->pinsDirty_ = true;
  owner_->Wake();
}

}  // namespace rope
