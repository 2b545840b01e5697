/*
 * Ties a particle group of the RopeActor on the same object to a transform that the rope follows.
 * The solver's attachment is made on first need and then reused, so target, particleGroup and
 * Awake can come in any order.
 */
#include "game/puzzle/ParticleAttachment.h"

#include <stdexcept>

#include "game/puzzle/RopeActor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"
#include "platform/rope/Attachment.h"

rope::Attachment& ParticleAttachment::attachment() {
  if (!attachment_) {
    auto* rope = gameObject().GetComponent<RopeActor>();
    if (!rope) throw std::logic_error("attachment on '" + gameObject().name() + "' has no rope");
    attachment_ = &rope->actor().AddAttachment();
  }
  return *attachment_;
}

void ParticleAttachment::target(engine::Transform* value) {
  target_ = value;
  if (!value) {
    attachment().ClearTarget();
    return;
  }
  // The pose is read through a raw pointer at each call, so pass null before the transform goes
  // away.
  attachment().Target([value] { return rope::Pose{value->position(), value->rotation()}; });
}

void ParticleAttachment::particleGroup(int index) {
  group_ = index;
  if (index < 0) {
    attachment().ClearGroup();
  } else {
    attachment().Group(index);
  }
}

void ParticleAttachment::Load(engine::Fields& fields) {
  std::string type = "Static";
  fields.Get("attachmentType", type);
  if (type == "Static") {
    type_ = AttachmentType::Static;
  } else if (type == "Dynamic") {
    type_ = AttachmentType::Dynamic;
  } else {
    fields.Fail("attachmentType", "expected \"Static\" or \"Dynamic\"");
  }
}

void ParticleAttachment::Awake() {
  // Makes the attachment early, so a missing RopeActor throws here and not at the first target.
  attachment();
}
