/*
 * Builds box and cylinder triangle meshes centred at the origin. Flat faces get vertices of their
 * own, so edges stay sharp, while the cylinder's side has radial normals that vary round it.
 * Indices are offsets from the size the vertex list had before a face or cap was added.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace render {

MeshData MakeBox(glm::vec3 size) {
  MeshData mesh;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, ordered so the winding faces outwards.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3{0, 0, n.y} : glm::vec3{0, 1, 0};
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      // The bracket is a corner of a cube from -1 to 1, which h scales to the half size on each
      // axis.
      mesh.vertices.push_back({(n + u * su[i] + v * sv[i]) * h, n});
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
      mesh.indices.push_back(base + i);
  }
  return mesh;
}

MeshData MakeCylinder(float radius, float height, int sides) {
  MeshData mesh;
  sides = std::max(sides, 3);
  const float hy = height * 0.5f;
  // One column more than there are sides: the last repeats the first, so the index loop needs no
  // wrap. Eight sides give 18 side vertices.
  for (int i = 0; i <= sides; ++i) {
    const float a =
        2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
    const glm::vec3 n{std::cos(a), 0.0f, -std::sin(a)};
    mesh.vertices.push_back({n * radius + glm::vec3{0, -hy, 0}, n});
    mesh.vertices.push_back({n * radius + glm::vec3{0, hy, 0}, n});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
    const std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
    for (std::uint32_t k : {a, c, d, a, d, b})
      mesh.indices.push_back(k);
  }
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap ? hy : -hy;
    const glm::vec3 n{0, cap ? 1.0f : -1.0f, 0};
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({{0, y, 0}, n});
    for (int i = 0; i <= sides; ++i) {
      const float a =
          2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
      mesh.vertices.push_back({{std::cos(a) * radius, y, -std::sin(a) * radius}, n});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
      const std::uint32_t p = centre + 1 + i, q = p + 1;
      // The rim runs counter-clockwise seen from above, so the bottom cap swaps p and q to face
      // down.
      if (cap) {
        for (std::uint32_t k : {centre, p, q})
          mesh.indices.push_back(k);
      } else {
        for (std::uint32_t k : {centre, q, p})
          mesh.indices.push_back(k);
      }
    }
  }
  return mesh;
}

}  // namespace render
