/*
 * Turns stored local poses into world poses and back, and moves objects about the tree. World
 * reads climb through the parents; world writes are converted into the parent's space and end in
 * the local setters, which bump the shared epoch. Cached world matrices are checked against that
 * epoch, so a pose or parent changed without Touch would leave stale matrices in use. Reparenting
 * moves the owning pointer from one child list to another, then can write the old world pose back
 * through the same setters.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/engine/Transform.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>
#include <stdexcept>

#include "platform/base/Math.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

namespace {

// fmod keeps the sign, so -450 becomes -90 and then 270.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // A hair under 360 (or -0) reads back as 0.
  if (d >= 360.0f - 1e-4f || d < 1e-5f) d = 0.0f;
  return d;
}

}  // namespace

// The product acts from right to left on a vector. QuatToEuler has to extract in the same YXZ
// order, or angles would not survive a round trip.
glm::quat EulerToQuat(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  // glm::angleAxis with our own sine and cosine: the same rotation, to the bit, everywhere.
  const auto axisAngle = [](float radians, glm::vec3 axis) {
    return glm::quat(platform::Cos(radians * 0.5f), axis * platform::Sin(radians * 0.5f));
  };
  return glm::normalize(axisAngle(r.y, glm::vec3(0, 1, 0)) * axisAngle(r.x, glm::vec3(1, 0, 0)) *
                        axisAngle(r.z, glm::vec3(0, 0, 1)));
}

glm::vec3 QuatToEuler(glm::quat rotation) {
  float y = 0.0f, x = 0.0f, z = 0.0f;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(rotation)), y, x, z);
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform::Transform(GameObject& owner) : owner_(&owner) {}

Transform::~Transform() = default;

glm::vec3 Transform::localEulerAngles() const {
  return QuatToEuler(localRotation_);
}
void Transform::localEulerAngles(glm::vec3 degrees) {
  localRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Transform::position(glm::vec3 world) {
  localPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.0f))
                        : world);
}

glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Divides out the parent's world rotation: under a parent yawed 90 degrees, a world yaw of 120 is
// stored as a local yaw of 30.
void Transform::rotation(glm::quat world) {
  world = glm::normalize(world);
  localRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const {
  return QuatToEuler(rotation());
}
void Transform::eulerAngles(glm::vec3 degrees) {
  rotation(EulerToQuat(degrees));
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::localToWorldMatrix() const {
  // A change to any transform ages every cached matrix; the next read rebuilds this one and, by
  // recursion, its ancestors. worldEpoch_ starts at 0 and the epoch at 1, so the first read builds
  // too.
  if (worldEpoch_ == epoch_) return world_;
  glm::mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the rotation's columns makes scale act first, then rotation, then the translation in
  // column 3.
  for (int i = 0; i < 3; ++i)
    local[i] *= localScale_[i];
  local[3] = glm::vec4(localPosition_, 1.0f);
  world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
  worldEpoch_ = epoch_;
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 local) const {
  return rotation() * local;
}
glm::vec3 Transform::InverseTransformDirection(glm::vec3 world) const {
  return glm::inverse(rotation()) * world;
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse an object as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this))
    throw std::logic_error("SetParent: '" + Path() + "' cannot go under its own descendant");
  Scene& scene = owner_->scene();
  if (parent && &parent->owner_->scene() != &scene)
    throw std::logic_error("SetParent: '" + Path() + "' cannot move to another scene");

  // Read before parent_ changes, since these values are derived through the old parent.
  const bool wasActive = owner_->activeInHierarchy();
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();

  auto& from = parent_ ? parent_->children_ : scene.roots_;
  std::unique_ptr<GameObject> self;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == owner_) {
      self = std::move(*it);
      from.erase(it);
      break;
    }
  }
  // Nothing has moved yet at this point, so the throw leaves the tree as it was.
  if (!self) throw std::logic_error("SetParent: '" + Path() + "' is not in the tree");
  auto& to = parent ? parent->children_ : scene.roots_;
  to.push_back(std::move(self));
  parent_ = parent;
  // Needed even when the local values stay, because the new parent alone changes the world matrix.
  Touch();

  if (worldPositionStays) {
    position(worldPos);
    rotation(worldRot);
    const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    glm::vec3 scale;
    // A world scale of 6 under a parent of 2 is stored as 3. A zero parent component cannot be
    // divided out, so the world value is stored as it is.
    for (int i = 0; i < 3; ++i)
      scale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    localScale(scale);
  }
  // Comes after the pose is settled, and reports only a real flip of the active state.
  const bool nowActive = owner_->activeInHierarchy();
  if (wasActive != nowActive && !owner_->pending_) scene.HierarchyChanged(*owner_, nowActive);
}

// A negative index turns into a huge unsigned one, so at() throws for it as for one past the end.
Transform& Transform::GetChild(int index) const {
  return children_.at(static_cast<std::size_t>(index))->transform_;
}

// Empty parts are skipped, so "/A//B" equals "A/B" and an empty path gives this transform. Among
// children of the same name the first one wins.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (const auto& child : at->children_) {
      if (child->name() == part) {
        next = &child->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

std::string Transform::Path() const {
  std::string path = owner_->name();
  for (const Transform* t = parent_; t; t = t->parent_)
    path = t->owner_->name() + "/" + path;
  return path;
}

}  // namespace engine
