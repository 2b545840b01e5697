/*
 * Forwards a body's pose reads and writes straight to its object's Transform and keeps no copy, so
 * whatever else moves that Transform is seen here as well.
 */
#include "platform/engine/Rigidbody.h"

#include "platform/engine/SceneLoader.h"
#include "platform/engine/Transform.h"

namespace engine {

glm::vec3 Rigidbody::position() const {
  return transform().position();
}
glm::quat Rigidbody::rotation() const {
  return transform().rotation();
}
void Rigidbody::MovePosition(glm::vec3 world) {
  transform().position(world);
}
void Rigidbody::MoveRotation(glm::quat world) {
  transform().rotation(world);
}

void Rigidbody::Load(Fields& fields) {
  fields.Get("isKinematic", kinematic_);
  fields.Get("useGravity", gravity_);
}

}  // namespace engine
