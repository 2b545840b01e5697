// Segment maths of the rope solver (internal): closest points, sides and depths of pairs.
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace rope::segments {

// Closest points of segments p1-q1 and p2-q2 (after Ericson, Real-Time Collision Detection
// 5.1.9). Degenerate and parallel segments get a well-defined answer: parallel ones meet in the
// middle of their overlap, so sliding ropes push each other evenly.
[[gnu::always_inline]] inline void ClosestParams(const glm::vec3& p1, const glm::vec3& q1,
                                                 const glm::vec3& p2, const glm::vec3& q2, float& s,
                                                 float& t) {
  constexpr float kEps = 1e-12f;
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  if (a <= kEps && e <= kEps) {
    s = t = 0.0f;
    return;
  }
  if (a <= kEps) {
    s = 0.0f;
    t = std::clamp(f / e, 0.0f, 1.0f);
    return;
  }
  const float c = glm::dot(d1, r);
  if (e <= kEps) {
    t = 0.0f;
    s = std::clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  const float b = glm::dot(d1, d2);
  const float denom = a * e - b * b;
  if (denom > 1e-6f * a * e) {
    s = std::clamp((b * f - c * e) / denom, 0.0f, 1.0f);
  } else {
    const float s0 = std::clamp(glm::dot(p2 - p1, d1) / a, 0.0f, 1.0f);
    const float s1 = std::clamp(glm::dot(q2 - p1, d1) / a, 0.0f, 1.0f);
    s = 0.5f * (s0 + s1);
  }
  // Past an end of the second segment: its end, and the first's point nearest to it. Selected
  // rather than branched on, as the two cases come in no predictable order.
  const float tu = (b * s + f) / e;
  t = std::clamp(tu, 0.0f, 1.0f);
  const float se = std::clamp((b * t - c) / a, 0.0f, 1.0f);
  s = tu < 0.0f || tu > 1.0f ? se : s;
}

// A separating direction for segments whose closest points coincide.
inline glm::vec3 FallbackNormal(const glm::vec3& da, const glm::vec3& db) {
  glm::vec3 n = glm::cross(da, db);
  float len = glm::length(n);
  if (len > 1e-9f) return n / len;
  n = glm::cross(da, glm::vec3(0.0f, 1.0f, 0.0f));
  len = glm::length(n);
  if (len > 1e-9f) return n / len;
  n = glm::cross(da, glm::vec3(1.0f, 0.0f, 0.0f));
  len = glm::length(n);
  if (len > 1e-9f) return n / len;
  return {0.0f, 1.0f, 0.0f};
}

inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * t;
}

// Whether two boxes are apart on some axis; one branch, not six.
inline bool BoxesApart(const glm::vec3& aLo, const glm::vec3& aHi, const glm::vec3& bLo,
                       const glm::vec3& bHi) {
  return (aLo.x > bHi.x) | (bLo.x > aHi.x) | (aLo.y > bHi.y) | (bLo.y > aHi.y) | (aLo.z > bHi.z) |
         (bLo.z > aHi.z);
}

// A pair's separation d (d2 its square) on the right side of its reference.
inline bool RightSide(const glm::vec3& d, float d2, const glm::vec3& ref) {
  return glm::dot(d, ref) >= 0.0f && d2 > 1e-14f;
}

// The pair's normal and signed surface distance: along d on the right side; on the wrong side
// (or touching at the core), back the way it came.
inline float Depth(const glm::vec3& d, float d2, const glm::vec3& ref, bool right, float R,
                   glm::vec3& n) {
  if (right) {
    const float len = std::sqrt(d2);
    n = d * (1.0f / len);
    return len - R;
  }
  n = glm::normalize(ref);
  return glm::dot(d, n) - R;
}

}  // namespace rope::segments
