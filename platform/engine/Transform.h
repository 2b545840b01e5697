// engine::Transform: an object's pose in the tree. Local position, rotation and scale are
// stored; world values are derived through the parents. Coordinates are right-handed with +Y
// up; an object's forward is its local -Z (the camera looks along it). Euler angles are in
// degrees and apply Z, then X, then Y (as engines do), read back in [0, 360).
// The transform owns its children: ownership runs down the tree.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner);
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  glm::vec3 localPosition() const { return localPosition_; }
  void localPosition(glm::vec3 value) {
    localPosition_ = value;
    Touch();
  }
  glm::quat localRotation() const { return localRotation_; }
  void localRotation(glm::quat value) {
    localRotation_ = glm::normalize(value);
    Touch();
  }
  glm::vec3 localScale() const { return localScale_; }
  void localScale(glm::vec3 value) {
    localScale_ = value;
    Touch();
  }
  glm::vec3 localEulerAngles() const;
  void localEulerAngles(glm::vec3 degrees);

  glm::vec3 position() const;
  void position(glm::vec3 world);
  glm::quat rotation() const;
  void rotation(glm::quat world);
  glm::vec3 eulerAngles() const;
  void eulerAngles(glm::vec3 degrees);
  // World scale, exact without rotated non-uniform parents.
  glm::vec3 lossyScale() const;

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;
  glm::vec3 TransformDirection(glm::vec3 local) const;  // rotation only
  glm::vec3 InverseTransformDirection(glm::vec3 world) const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, -1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  void Translate(glm::vec3 worldOffset) { position(position() + worldOffset); }

  Transform* parent() const { return parent_; }
  // Moves this object under `parent` (null: a root of its scene). With worldPositionStays the
  // world pose is kept, otherwise the local values are kept. Reparenting under one's own
  // descendant or into another scene is a programmer's mistake and throws.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int index) const;
  // A descendant by relative path ("Points/Hole1"), inactive ones included; null when absent.
  Transform* Find(std::string_view path) const;
  // "Floor/Points/Hole1": names from the scene root down to this object.
  std::string Path() const;

  // Grows whenever any transform anywhere changes: derived world values cached under one
  // epoch stay valid while it stands still (ray casts over unmoved colliders).
  static std::uint64_t Epoch() { return epoch_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class SceneBuilder;
  friend class BoxCollider;
  static void Touch() { ++epoch_; }
  static inline std::uint64_t epoch_ = 1;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  mutable glm::mat4 world_{1.0f};
  mutable std::uint64_t worldEpoch_ = 0;
  std::vector<std::unique_ptr<GameObject>> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

// Euler helpers in the same convention as Transform.
glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat rotation);

}  // namespace engine
