// Rope tubes: geometry around the path, outward normals, degenerate input, reuse of storage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/render/TubeMesh.h"

namespace render {
namespace {

std::vector<glm::vec3> Arc(int n) {
  std::vector<glm::vec3> points;
  for (int i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) * 0.2f;
    points.push_back({std::cos(a) * 2.0f, 0.3f * static_cast<float>(i), std::sin(a) * 2.0f});
  }
  return points;
}

// Distance from p to the polyline through the points.
float DistanceToPath(const std::vector<glm::vec3>& path, glm::vec3 p) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const glm::vec3 d = path[i + 1] - path[i];
    const float t = std::clamp(glm::dot(p - path[i], d) / glm::dot(d, d), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (path[i] + d * t)));
  }
  return best;
}

TEST(TubeMeshTest, RingsSurroundThePathWithOutwardNormals) {
  const auto path = Arc(20);
  TubeMesh tubes;
  TubeOptions options;
  options.sides = 10;
  options.subdivisions = 3;
  options.caps = false;
  const TubeRange range = tubes.Add(path, 0.1f, options);
  const size_t rings = (path.size() - 1) * 3 + 1;
  EXPECT_EQ(tubes.Vertices().size(), rings * 11);
  EXPECT_EQ(range.indexCount, (rings - 1) * 10 * 6);
  for (const MeshVertex& v : tubes.Vertices()) {
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    // The spline strays a little from the polyline between particles; the surface stays at
    // about the radius from it and the normal points away from it.
    const float d = DistanceToPath(path, v.position);
    EXPECT_NEAR(d, 0.1f, 0.03f);
    EXPECT_GT(DistanceToPath(path, v.position + v.normal * 0.05f), d);
  }
  // Triangles wind counter-clockwise seen from outside: their normal agrees with the vertices'.
  const auto idx = tubes.Indices();
  const auto vs = tubes.Vertices();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const glm::vec3 n = glm::cross(vs[idx[i + 1]].position - vs[idx[i]].position,
                                   vs[idx[i + 2]].position - vs[idx[i]].position);
    if (glm::length(n) < 1e-9f) continue;
    EXPECT_GT(glm::dot(n, vs[idx[i]].normal), 0.0f) << "triangle " << i / 3;
  }
}

TEST(TubeMeshTest, CapsCloseBothEnds) {
  const std::vector<glm::vec3> straight = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  TubeMesh tubes;
  TubeOptions options;
  options.sides = 8;
  tubes.Add(straight, 0.2f, options);
  int back = 0, front = 0;
  for (const MeshVertex& v : tubes.Vertices()) {
    if (v.normal.z < -0.99f) ++back;
    if (v.normal.z > 0.99f) ++front;
  }
  EXPECT_EQ(back, 1 + 9);
  EXPECT_EQ(front, 1 + 9);
}

TEST(TubeMeshTest, DegeneratePathsGiveNothingAndBreakNothing) {
  TubeMesh tubes;
  const std::vector<glm::vec3> none;
  const std::vector<glm::vec3> one = {{1, 2, 3}};
  const std::vector<glm::vec3> stacked = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  EXPECT_EQ(tubes.Add(none, 0.1f).indexCount, 0u);
  EXPECT_EQ(tubes.Add(one, 0.1f).indexCount, 0u);
  EXPECT_EQ(tubes.Add(stacked, 0.1f).indexCount, 0u);
  EXPECT_EQ(tubes.Add(Arc(4), 0.0f).indexCount, 0u);
  // Stacked particles inside a rope are skipped, not turned into NaN rings.
  const std::vector<glm::vec3> partly = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_GT(tubes.Add(partly, 0.1f).indexCount, 0u);
  for (const MeshVertex& v : tubes.Vertices()) {
    ASSERT_FALSE(std::isnan(v.position.x) || std::isnan(v.normal.x));
  }
}

TEST(TubeMeshTest, SecondTubeStartsWhereTheFirstEnds) {
  TubeMesh tubes;
  const TubeRange a = tubes.Add(Arc(10), 0.1f);
  const TubeRange b = tubes.Add(Arc(6), 0.1f);
  EXPECT_EQ(b.firstIndex, a.firstIndex + a.indexCount);
  EXPECT_EQ(tubes.Indices().size(), size_t{b.firstIndex} + b.indexCount);
  for (std::uint32_t i : tubes.Indices())
    ASSERT_LT(i, tubes.Vertices().size());
  // A steady frame rebuilds into the same storage.
  const MeshVertex* storage = tubes.Vertices().data();
  tubes.Clear();
  tubes.Add(Arc(10), 0.1f);
  tubes.Add(Arc(6), 0.1f);
  EXPECT_EQ(tubes.Vertices().data(), storage);
}

}  // namespace
}  // namespace render
