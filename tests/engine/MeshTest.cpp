#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "platform/engine/Mesh.h"

using engine::Mesh;

namespace {

// Indices in range, unit normals, and every triangle wound counter-clockwise seen from the
// side its normals face.
void ExpectWellFormed(const Mesh& m) {
  ASSERT_EQ(m.vertices.size(), m.normals.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_FALSE(m.indices.empty());
  for (std::uint32_t i : m.indices)
    ASSERT_LT(i, m.vertices.size());
  for (const glm::vec3& n : m.normals)
    ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  int facingWrong = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const glm::vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::length(face) < 1e-9f) continue;  // a sliver at a sphere's pole
    const glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (glm::dot(face, n) <= 0.0f) ++facingWrong;
  }
  EXPECT_EQ(facingWrong, 0);
}

}  // namespace

TEST(Mesh, ProceduralShapesAreWellFormedAndSized) {
  const Mesh box = Mesh::Box({2, 4, 6});
  ExpectWellFormed(box);
  EXPECT_EQ(box.triangleCount(), 12u);
  for (const glm::vec3& v : box.vertices) {
    EXPECT_FLOAT_EQ(std::fabs(v.x), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(v.y), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(v.z), 3.0f);
  }
  const Mesh cyl = Mesh::Cylinder(0.5f, 2.0f, 16);
  ExpectWellFormed(cyl);
  for (const glm::vec3& v : cyl.vertices) {
    EXPECT_LE(glm::length(glm::vec2(v.x, v.z)), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(v.y), 1.0f + 1e-6f);
  }
  const Mesh sphere = Mesh::Sphere(2.0f, 12, 8);
  ExpectWellFormed(sphere);
  for (const glm::vec3& v : sphere.vertices)
    EXPECT_NEAR(glm::length(v), 2.0f, 1e-4f);
  // A socket: inside its collar, its opening sunk to the floor, and the floor faces down so
  // only ambient light reaches it.
  const Mesh hole = Mesh::Hole(0.13f, 0.05f, 0.06f, 0.1f, 20);
  ExpectWellFormed(hole);
  bool floorSeen = false;
  for (std::size_t i = 0; i < hole.vertices.size(); ++i) {
    const glm::vec3& v = hole.vertices[i];
    EXPECT_LE(glm::length(glm::vec2(v.x, v.z)), 0.18f + 1e-5f);
    EXPECT_LE(std::fabs(v.y), 0.05f + 1e-6f);
    if (std::fabs(v.y - (0.05f - 0.06f)) < 1e-5f && glm::length(glm::vec2(v.x, v.z)) < 0.1f) {
      floorSeen = true;
      EXPECT_LT(hole.normals[i].y, -0.99f);
    }
  }
  EXPECT_TRUE(floorSeen);
}

TEST(Mesh, ATubeFollowsItsPolylineWithoutTwistingAndSkipsRepeatedPoints) {
  std::vector<glm::vec3> points;
  for (int i = 0; i <= 20; ++i) {
    const float a = glm::pi<float>() * static_cast<float>(i) / 20.0f;
    points.emplace_back(std::cos(a) * 3.0f, static_cast<float>(i) * 0.1f, std::sin(a) * 3.0f);
  }
  points.insert(points.begin() + 5, points[5]);  // a repeated point, as a resting rope has
  const Mesh tube = Mesh::Tube(points, 0.1f, 8);
  ExpectWellFormed(tube);
  // Every ring vertex lies one radius from its point, across the rope.
  const std::size_t rings = 21;
  EXPECT_EQ(tube.vertices.size(), rings * 8 + 2 * 9);
  for (std::size_t r = 0; r < rings; ++r) {
    const glm::vec3 p = points[r < 5 ? r : r + 1];
    for (std::size_t s = 0; s < 8; ++s)
      EXPECT_NEAR(glm::length(tube.vertices[r * 8 + s] - p), 0.1f, 1e-4f);
  }
  // Neighbouring rings keep their first vertex on nearly the same side.
  for (std::size_t r = 0; r + 1 < rings; ++r)
    EXPECT_GT(glm::dot(tube.normals[r * 8], tube.normals[(r + 1) * 8]), 0.9f) << r;

  EXPECT_TRUE(Mesh::Tube({{1, 1, 1}, {1, 1, 1}}, 0.1f).vertices.empty());
  EXPECT_TRUE(Mesh::Tube({}, 0.1f).indices.empty());
  // A straight vertical rope (tangent along the default up) still gets round rings.
  ExpectWellFormed(Mesh::Tube({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 0.05f, 6));

  Mesh reused = Mesh::Tube(points, 0.1f);
  const auto* storage = reused.vertices.data();
  Mesh::Tube(reused, points, 0.2f);
  EXPECT_EQ(reused.vertices.data(), storage) << "rewriting a rope's tube reuses its storage";
}
