// rope::Pose: a position and rotation in the world, the form in which callers hand the solver
// the targets of attachments and the placement of a rope's own space. The solver keeps no
// engine types: whatever the caller's transforms are, it reads them as a Pose (a value set each
// frame, or a PoseSource the solver samples once at the start of every step).
#pragma once

#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace rope {

// Past this a coordinate is refused: squared distances would overflow a float.
inline constexpr float kFarCoordinate = 1e18f;

// Finite, and near enough that squared distances stay finite in a float.
inline bool IsUsablePoint(const glm::vec3& v) {
  return std::abs(v.x) < kFarCoordinate && std::abs(v.y) < kFarCoordinate &&
         std::abs(v.z) < kFarCoordinate;
}

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  glm::vec3 TransformPoint(const glm::vec3& local) const { return position + rotation * local; }
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const {
    return glm::conjugate(rotation) * (world - position);
  }
  bool IsUsable() const {
    return IsUsablePoint(position) && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
           std::isfinite(rotation.y) && std::isfinite(rotation.z);
  }
};

using PoseSource = std::function<Pose()>;

}  // namespace rope
