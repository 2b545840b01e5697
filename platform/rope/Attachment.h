// rope::Attachment: a static particle attachment. It pins the particles of one group of its
// rope's blueprint to a target pose: when both a target and a group are set (and the rope has
// particles) the group is bound, keeping each particle's offset in the target's space at that
// moment; from then on the particles follow the target kinematically, moved smoothly across the
// substeps of each step. Clearing the target or the group releases the particles.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/rope/Pose.h"

namespace rope {

class Actor;
class SolverCore;

enum class AttachmentType { Static };

class Attachment {
 public:
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // A fixed pose the caller updates as its target moves. One that is not finite (or too far to
  // measure) is refused with a warning; a source's is skipped for that step, the particles holding
  // still.
  void Target(const Pose& pose);
  // A pose read once at the start of every step (and when binding).
  void Target(PoseSource source);
  void ClearTarget();
  bool HasTarget() const { return kind_ != Kind::None; }

  // Index into the rope's blueprint groups; throws std::out_of_range without such a group.
  void Group(int index);
  void ClearGroup();
  int Group() const { return group_; }  // -1 when none

  AttachmentType Type() const { return AttachmentType::Static; }
  void Type(AttachmentType) {}

  bool IsBound() const { return bound_; }
  Actor& Owner() const { return *owner_; }

 private:
  friend class Actor;
  friend class Solver;
  friend class SolverCore;
  enum class Kind { None, Fixed, Source };

  explicit Attachment(Actor& owner) : owner_(&owner) {}
  Pose CurrentPose() const;
  void WarnUnusable();
  void Bind();
  void Unbind();

  Actor* owner_;
  Kind kind_ = Kind::None;
  Pose pose_;
  PoseSource source_;
  int group_ = -1;
  bool bound_ = false;
  bool warned_ = false;             // of an unusable target, until it is usable again
  std::vector<int> particles_;      // rope-local particle indices of the group
  std::vector<glm::vec3> offsets_;  // each particle in the target's space at binding
};

}  // namespace rope
