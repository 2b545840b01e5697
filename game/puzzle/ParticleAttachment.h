// ParticleAttachment: pins one particle group of the RopeActor on the same object to a target
// transform, which the solver samples at the start of every step. Only static attachments
// exist; "attachmentType" is authored so a scene can say which end is which.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Transform;
}
namespace rope {
class Attachment;
}

class ParticleAttachment : public engine::Component {
 public:
  enum class AttachmentType { Static, Dynamic };

  engine::Transform* target() const { return target_; }
  void target(engine::Transform* value);
  int particleGroup() const { return group_; }
  // -1 clears the group.
  void particleGroup(int index);
  AttachmentType attachmentType() const { return type_; }
  void attachmentType(AttachmentType value) { type_ = value; }

  void Load(engine::Fields& fields) override;
  void Awake() override;

 private:
  rope::Attachment& attachment();

  engine::Transform* target_ = nullptr;
  int group_ = -1;
  AttachmentType type_ = AttachmentType::Static;
  rope::Attachment* attachment_ = nullptr;
};
