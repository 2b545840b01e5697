// engine::Rigidbody: a body the game moves kinematically. MovePosition and MoveRotation set
// the world pose at once (there is no dynamics simulation here; the rope solver is separate),
// so tweens and drags driving a body see it where they put it in the same frame.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"

namespace engine {

class Rigidbody : public Component {
 public:
  bool isKinematic() const { return kinematic_; }
  void isKinematic(bool value) { kinematic_ = value; }
  bool useGravity() const { return gravity_; }
  void useGravity(bool value) { gravity_ = value; }

  glm::vec3 position() const;
  glm::quat rotation() const;
  void MovePosition(glm::vec3 world);
  void MoveRotation(glm::quat world);

  void Load(Fields& fields) override;

 private:
  bool kinematic_ = true;
  bool gravity_ = false;
};

}  // namespace engine
