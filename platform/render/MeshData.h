// render::MeshData: a triangle mesh in memory (positions with normals, 32-bit indices), the
// form in which meshes reach the renderer. MakeBox and MakeCylinder build the shapes the
// renderer's own tests and benchmarks use; scene meshes come from their owners.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace render {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec3 surface{0.0f};  // a tube's (cos, sin) round it and length along it (engine::Mesh)
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise when seen from outside
};

MeshData MakeBox(glm::vec3 size);
// Along +y, centred at the origin.
MeshData MakeCylinder(float radius, float height, int sides);

}  // namespace render
