// engine::Mesh: plain triangle data (positions, normals, indices; counter-clockwise faces
// seen from outside) that the renderer draws. Procedural shapes are centred on the origin:
// a box of a size, a cylinder and a sphere of a radius, and a tube of a radius along a
// polyline (the rope's look), with rings oriented by a frame that does not twist.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> indices;
  // Tubes only (empty otherwise): per vertex, the cosine and sine of its angle round the tube
  // and its length along it in radii, for patterns that wind round a rope (its strands).
  std::vector<glm::vec3> surface;

  std::size_t triangleCount() const { return indices.size() / 3; }

  static Mesh Box(glm::vec3 size);
  // Axis along Y, height centred on the origin; caps included.
  static Mesh Cylinder(float radius, float height, int segments = 24);
  static Mesh Sphere(float radius, int segments = 24, int rings = 16);
  // A socket on a board: a collar of `height` (centred on the origin) with a rim `rim` wide
  // round an opening of `radius`, sunk `depth` below the rim. Its floor faces down, so only
  // ambient light reaches it and the opening reads as deep.
  static Mesh Hole(float radius, float rim, float depth, float height, int segments = 24);
  // Rings of `sides` vertices at every point; open ends are capped when `caps` is set.
  // Fewer than two distinct points give an empty mesh.
  static Mesh Tube(const std::vector<glm::vec3>& points, float radius, int sides = 8,
                   bool caps = true);
  // Rewrites `mesh` as Tube would, reusing its storage (ropes change every frame).
  static void Tube(Mesh& mesh, const std::vector<glm::vec3>& points, float radius, int sides = 8,
                   bool caps = true);
};

}  // namespace engine
