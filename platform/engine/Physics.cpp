/*
 * Casts rays against boxes in two steps. The scene-wide cast discards colliders by their
 * world-aligned bounds, then asks each remaining box for an exact test in its own space, shrinking
 * the limit to the nearest hit so far. Each box caches its inverse matrix and world bounds, keyed
 * on the transform epoch.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"

namespace engine {

const std::string& BoxCollider::tag() const {
  return gameObject().tag();
}

void BoxCollider::Load(Fields& fields) {
  fields.Get("center", center_);
  fields.Get("size", size_);
  if (size_.x < 0.0f || size_.y < 0.0f || size_.z < 0.0f)
    fields.Fail("size", "must not be negative");
}

// Narrows the distance interval [0, maxDistance] by each axis in turn; an empty interval is a
// miss. From the origin along (0, 0, -1), a box from (-1, -1, -3) to (1, 1, -2) leaves [2, 3], so
// a limit of 1 misses. A ray that starts inside meets the box, as the interval begins at 0.
bool Physics::RayMeetsBounds(const Ray& ray, glm::vec3 lo, glm::vec3 hi, float maxDistance) {
  float tNear = 0.0f, tFar = maxDistance;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of planes is between them for its whole length or not at all;
    // dividing would give infinity or NaN.
    if (std::fabs(ray.direction[i]) < 1e-12f) {
      if (ray.origin[i] < lo[i] || ray.origin[i] > hi[i]) return false;
      continue;
    }
    const float inv = 1.0f / ray.direction[i];
    float t1 = (lo[i] - ray.origin[i]) * inv, t2 = (hi[i] - ray.origin[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  return true;
}

void BoxCollider::center(glm::vec3 value) {
  center_ = value;
  // Refresh compares nothing but the epoch, so without this the old bounds would stay in use.
  Transform::Touch();
}

void BoxCollider::size(glm::vec3 value) {
  size_ = value;
  Transform::Touch();
}

void BoxCollider::Refresh() const {
  if (cacheEpoch_ == Transform::Epoch()) return;
  const glm::mat4 toWorld = transform().localToWorldMatrix();
  toLocal_ = glm::inverse(toWorld);
  const glm::vec3 worldCentre = glm::vec3(toWorld * glm::vec4(center_, 1.0f));
  glm::vec3 extent(0.0f);
  // Half the size of the smallest world-aligned box round the turned one. A unit cube turned 45
  // degrees about Y gets about 0.707 in x and z and 0.5 in y.
  for (int axis = 0; axis < 3; ++axis)
    extent += glm::abs(glm::vec3(toWorld[axis])) * (size_[axis] * 0.5f);
  // Keeps rounding, or a box of zero thickness, from making the bounds reject a hit that the exact
  // test would accept.
  const glm::vec3 slack(1e-4f);
  worldMin_ = worldCentre - extent - slack;
  worldMax_ = worldCentre + extent + slack;
  cacheEpoch_ = Transform::Epoch();
}

// Slab test in the box's local space; the map is affine so the ray parameter is the world
// distance when the world direction has unit length.
bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  Refresh();
  if (!Physics::RayMeetsBounds(ray, worldMin_, worldMax_, maxDistance)) return false;
  const BoxCollider& box = *this;
  const glm::mat4& toLocal = toLocal_;
  const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
  // With w = 0 the translation drops out. The result must not be normalized: at scale 2, a face 4
  // away is 2 away locally, and the local direction of length 0.5 brings t back to 4.
  const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
  const glm::vec3 lo = box.center() - box.size() * 0.5f;
  const glm::vec3 hi = box.center() + box.size() * 0.5f;
  // Starts below zero so that an origin inside the box ends with a negative tNear, which is
  // refused below.
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i];
    float t2 = (hi[i] - o[i]) / d[i];
    // Entry through the low face has an outward normal of -1 on this axis; a swap means the ray
    // enters through the high face.
    float s = -1.0f;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1.0f;
    }
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
      sign = s;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  // A ray that starts inside (or touches only behind its origin) does not hit.
  if (axis < 0 || tNear < 0.0f || tNear > maxDistance) return false;
  glm::vec3 localNormal(0.0f);
  localNormal[axis] = sign;
  // Normals need the inverse transpose of the world matrix to stay perpendicular under uneven
  // scale; toLocal is already the inverse.
  const glm::mat3 normalMatrix = glm::transpose(glm::mat3(toLocal));
  hit.collider = const_cast<BoxCollider*>(&box);
  hit.distance = tNear;
  hit.point = ray.GetPoint(tNear);
  hit.normal = glm::normalize(normalMatrix * localNormal);
  return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  Scene* scene = Scene::Current();
  return scene && Raycast(*scene, ray, hit, maxDistance);
}

bool Physics::Raycast(const Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance) {
  // The broad phase runs over every collider: reciprocal directions once per ray, and a
  // zero component made tiny so that its slab reads as "inside or never".
  glm::vec3 inv;
  for (int i = 0; i < 3; ++i) {
    const float d = ray.direction[i];
    inv[i] = 1.0f / (std::fabs(d) > 1e-30f ? d : std::copysign(1e-30f, d));
  }
  bool found = false;
  RaycastHit best;
  best.distance = maxDistance;
  for (const Scene::ColliderBounds& b : scene.colliderBounds()) {
    const glm::vec3 t1 = (b.lo - ray.origin) * inv;
    const glm::vec3 t2 = (b.hi - ray.origin) * inv;
    const glm::vec3 tn = glm::min(t1, t2), tf = glm::max(t1, t2);
    const float tNear = std::max(std::max(tn.x, tn.y), std::max(tn.z, 0.0f));
    const float tFar = std::min(std::min(tf.x, tf.y), std::min(tf.z, best.distance));
    // Negated so that a NaN on either side also skips the box.
    if (!(tNear <= tFar)) continue;
    const BoxCollider* box = b.box;
    if (!box->isActiveAndEnabled() || box->IsDestroyed() || box->gameObject().IsDestroyed())
      continue;
    RaycastHit h;
    // The !found case lets in a hit exactly at maxDistance; after that, a tie keeps the earlier
    // collider.
    if (box->Raycast(ray, h, best.distance) && (!found || h.distance < best.distance)) {
      best = h;
      found = true;
    }
  }
  if (found) hit = best;
  return found;
}

}  // namespace engine
