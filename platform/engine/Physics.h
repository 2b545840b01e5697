// engine::Physics: ray casts against box colliders. A cast returns the nearest hit at any
// distance up to its limit; disabled colliders, colliders of inactive or destroyed objects and
// boxes the ray starts inside are not hit, as engines do. Boxes follow their object's full
// world transform (position, rotation, scale).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class Scene;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit;

class BoxCollider : public Component {
 public:
  glm::vec3 center() const { return center_; }
  void center(glm::vec3 value);
  glm::vec3 size() const { return size_; }
  void size(glm::vec3 value);
  // The tag of the object it sits on.
  const std::string& tag() const;
  // This box alone, whatever its enabled flag.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  void Load(Fields& fields) override;

 private:
  glm::vec3 center_{0.0f};
  glm::vec3 size_{1.0f};
  friend class Scene;
  void Refresh() const;
  // World-space caches, valid while Transform::Epoch() stands still (the box's own setters
  // move it too).
  mutable glm::mat4 toLocal_{1.0f};
  mutable glm::vec3 worldMin_{0.0f}, worldMax_{0.0f};
  mutable std::uint64_t cacheEpoch_ = 0;
};

struct RaycastHit {
  BoxCollider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Transform& transform() const { return collider->transform(); }
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // In the current scene.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
  static bool Raycast(const Scene& scene, const Ray& ray, RaycastHit& hit,
                      float maxDistance = kInfinity);
  // Whether a ray meets a world-aligned box within a distance (the broad phase).
  static bool RayMeetsBounds(const Ray& ray, glm::vec3 lo, glm::vec3 hi, float maxDistance);
};

}  // namespace engine
