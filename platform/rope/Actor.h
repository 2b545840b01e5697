// rope::Actor: one rope in a solver. Assigning a blueprint places its active particles in the
// solver (the blueprint's rope space mapped to the world by Origin()); clearing it takes them
// out again. Ropes collide only with ropes of another collision phase. The rest length starts
// at the blueprint's length and is changed through a Cursor. Actors are created and owned by
// their Solver; their particles keep one contiguous run of solver indices while assigned.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/rope/Attachment.h"
#include "platform/rope/Blueprint.h"
#include "platform/rope/Pose.h"

namespace rope {

class Solver;
class SolverCore;

class Actor {
 public:
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;
  ~Actor();

  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }

  // Replaces any current layout; attachments lose their groups (they name the old layout's).
  void AssignBlueprint(std::shared_ptr<const Blueprint> blueprint);
  void ClearBlueprint();
  const Blueprint* CurrentBlueprint() const { return blueprint_.get(); }
  bool HasBlueprint() const { return blueprint_ != nullptr; }

  // Where the rope's own space sits in the world; read when a blueprint is assigned.
  const Pose& Origin() const { return origin_; }
  void Origin(const Pose& pose);  // one not finite (or too far) is refused with a warning

  int Phase() const { return phase_; }
  void Phase(int phase);

  // Current rest length (0 without a layout); setting it is what a Cursor does.
  float RestLength() const { return baseLength_ * scale_; }
  void RestLength(float length);

  int ParticleCount() const { return count_; }
  int FirstIndex() const { return first_; }  // solver index of particle 0, -1 without a layout
  int SolverIndex(int local) const { return first_ + local; }
  float Radius() const { return radius_; }

  // World positions, for drawing.
  glm::vec3 Position(int local) const;
  void CopyPositions(std::vector<glm::vec3>& out) const;

  Attachment& AddAttachment();
  const std::vector<std::unique_ptr<Attachment>>& Attachments() const { return attachments_; }

  bool IsSleeping() const { return sleeping_; }
  void Wake();

  Solver& Owner() const { return *solver_; }

 private:
  friend class Solver;
  friend class SolverCore;
  friend class Attachment;
  Actor(Solver& solver, std::string name) : solver_(&solver), name_(std::move(name)) {}

  Solver* solver_;
  std::string name_;
  std::shared_ptr<const Blueprint> blueprint_;
  Pose origin_;
  int phase_ = 0;
  int first_ = -1;
  int count_ = 0;
  float radius_ = 0;
  float baseLength_ = 0;
  float scale_ = 1;
  float lengthChange_ = 0;  // rest length moved since the last step (widens collision bounds)
  float travel_ = 0;        // how far pins and the cursor may carry particles this step
  int pinFirst_ = 0;        // its pins of this step in the solver's pin lists
  int pinCount_ = 0;
  std::vector<std::unique_ptr<Attachment>> attachments_;
  bool sleeping_ = false;
  float stillTime_ = 0;
  bool pinsDirty_ = true;
};

}  // namespace rope
