// render::TubeMesh: builds smooth tubes through ordered points (rope particles) into one
// reusable vertex and index buffer, every frame. The path is a Catmull-Rom spline through the
// points, subdivided per segment; rings are oriented by parallel transport so the tube never
// twists, and both ends are closed with flat caps. Storage is kept between frames, so a
// steady rope costs no allocation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/MeshData.h"

namespace render {

struct TubeOptions {
  int sides = 12;
  int subdivisions = 3;  // spline samples per segment between two points
  bool caps = true;
};

struct TubeRange {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class TubeMesh {
 public:
  void Clear();
  // Appends a tube; fewer than two distinct points give an empty range.
  TubeRange Add(std::span<const glm::vec3> points, float radius, const TubeOptions& options = {});

  std::span<const MeshVertex> Vertices() const { return vertices_; }
  std::span<const std::uint32_t> Indices() const { return indices_; }

 private:
  std::vector<glm::vec3> path_;
  std::vector<glm::vec2> circle_;  // cos, sin per ring vertex
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace render
