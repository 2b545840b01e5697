/*
 * Sweeps a ring of vertices along a smoothed path and stitches the rings into triangles. Add first
 * thins the points into path_, then samples the spline, placing one ring per sample, then joins
 * neighbouring rings and closes the ends if asked. A call appends to the shared vertex and index
 * buffers and returns its own index range, so several tubes can share them until Clear. path_ and
 * circle_ are scratch kept between calls.
 */
#include "platform/render/TubeMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace render {

namespace {

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                     const glm::vec3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Derivative of CatmullRom in t, not normalised: at t = 0 it is (p2 - p0) / 2, which is zero when
// those two coincide.
glm::vec3 CatmullRomTangent(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                            const glm::vec3& p3, float t) {
  return 0.5f * ((-p0 + p2) + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (2.0f * t) +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * (3.0f * t * t));
}

glm::vec3 AnyPerpendicular(const glm::vec3& t) {
  // Switching axis when t lies near x keeps the cross product well away from zero length.
  const glm::vec3 axis = std::abs(t.x) < 0.9f ? glm::vec3{1, 0, 0} : glm::vec3{0, 1, 0};
  return glm::normalize(glm::cross(t, axis));
}

}  // namespace

void TubeMesh::Clear() {
  vertices_.clear();
  indices_.clear();
}

TubeRange TubeMesh::Add(std::span<const glm::vec3> points, float radius,
                        const TubeOptions& options) {
  TubeRange range{static_cast<std::uint32_t>(indices_.size()), 0};
  // Coincident neighbours (a rope at rest can stack particles) have no direction.
  path_.clear();
  constexpr float kMinGap2 = 1e-10f;
  for (const glm::vec3& p : points) {
    // Compared with the last point kept, not the last one read, so many tiny steps still add up to
    // a new point.
    if (path_.empty() || glm::dot(p - path_.back(), p - path_.back()) > kMinGap2) {
      path_.push_back(p);
    }
  }
  if (path_.size() < 2 || radius <= 0.0f) return range;

  const int sides = std::max(options.sides, 3);
  const int sub = std::max(options.subdivisions, 1);
  const size_t n = path_.size();
  // Four points with 3 subdivisions give 3 * 3 + 1 = 10 rings, the extra one closing the last
  // segment.
  const size_t samples = (n - 1) * static_cast<size_t>(sub) + 1;
  const auto ring = static_cast<std::uint32_t>(sides + 1);  // seam vertex repeated for clarity

  // Spline samples, their tangents and the transported normal, ring by ring.
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  vertices_.reserve(vertices_.size() + samples * ring + (options.caps ? 2 * (ring + 1) : 0));
  glm::vec3 normal{0.0f};
  glm::vec3 prevTangent{0.0f};
  glm::vec3 firstCentre{0.0f}, lastCentre{0.0f}, firstTangent{0.0f}, lastTangent{0.0f};
  if (static_cast<int>(circle_.size()) != sides + 1) {
    circle_.resize(static_cast<size_t>(sides) + 1);
    for (int s = 0; s <= sides; ++s) {
      const float a =
          2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(sides);
      circle_[s] = {std::cos(a), std::sin(a)};
    }
  }
  for (size_t i = 0; i < samples; ++i) {
    // The last sample would index a segment past the end; clamped to n - 2 it gets t = 1 there
    // instead.
    const size_t seg = std::min(i / static_cast<size_t>(sub), n - 2);
    const float t =
        static_cast<float>(i - seg * static_cast<size_t>(sub)) / static_cast<float>(sub);
    const glm::vec3& p1 = path_[seg];
    const glm::vec3& p2 = path_[seg + 1];
    // The end segments have no outer neighbour, so the inner point is mirrored through the end
    // point to stand in.
    const glm::vec3 p0 = seg > 0 ? path_[seg - 1] : 2.0f * p1 - p2;
    const glm::vec3 p3 = seg + 2 < n ? path_[seg + 2] : 2.0f * p2 - p1;
    const glm::vec3 point = CatmullRom(p0, p1, p2, p3, t);
    glm::vec3 tangent = CatmullRomTangent(p0, p1, p2, p3, t);
    const float len = glm::length(tangent);
    tangent = len > 1e-9f ? tangent / len : (i > 0 ? prevTangent : glm::normalize(p2 - p1));
    if (i == 0) {
      normal = AnyPerpendicular(tangent);
      firstCentre = point;
      firstTangent = tangent;
    } else {
      // Parallel transport: drop the part of the normal along the new tangent.
      normal -= tangent * glm::dot(normal, tangent);
      const float nl = glm::length(normal);
      // Nothing is left of the normal when the path turns straight into it, so a fresh
      // perpendicular is picked.
      normal = nl > 1e-6f ? normal / nl : AnyPerpendicular(tangent);
    }
    const glm::vec3 binormal = glm::cross(tangent, normal);
    for (int s = 0; s <= sides; ++s) {
      const glm::vec3 dir = normal * circle_[s].x + binormal * circle_[s].y;
      vertices_.push_back({point + dir * radius, dir});
    }
    prevTangent = tangent;
    lastCentre = point;
    lastTangent = tangent;
  }
  for (std::uint32_t r = 0; r + 1 < samples; ++r) {
    const std::uint32_t a = first + r * ring, b = a + ring;
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
      // Counter-clockwise from outside: the ring runs normal -> binormal around the tangent.
      for (std::uint32_t k : {a + s, a + s + 1, b + s + 1, a + s, b + s + 1, b + s}) {
        indices_.push_back(k);
      }
    }
  }
  if (options.caps) {
    for (int end = 0; end < 2; ++end) {
      const glm::vec3 capNormal = end ? lastTangent : -firstTangent;
      const std::uint32_t ringStart =
          end ? first + static_cast<std::uint32_t>(samples - 1) * ring : first;
      const auto centre = static_cast<std::uint32_t>(vertices_.size());
      vertices_.push_back({end ? lastCentre : firstCentre, capNormal});
      for (std::uint32_t s = 0; s < ring; ++s) {
        // Caps repeat the rim positions with their own normal; sharing the ring's vertices would
        // shade the edge round.
        vertices_.push_back({vertices_[ringStart + s].position, capNormal});
      }
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sides); ++s) {
        const std::uint32_t p = centre + 1 + s, q = p + 1;
        // The two ends face opposite ways, so their winding is reversed to stay counter-clockwise
        // from outside.
        if (end) {
          for (std::uint32_t k : {centre, p, q})
            indices_.push_back(k);
        } else {
          for (std::uint32_t k : {centre, q, p})
            indices_.push_back(k);
        }
      }
    }
  }
  range.indexCount = static_cast<std::uint32_t>(indices_.size()) - range.firstIndex;
  return range;
}

}  // namespace render
