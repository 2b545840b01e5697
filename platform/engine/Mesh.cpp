/*
 * Generates triangle meshes for simple solids and for tubes swept along a line of points. Vertices
 * and normals are appended in step, and triangles are wound counter-clockwise as seen from the
 * side their normals face. Where two surfaces meet at a sharp edge, each has its own copy of the
 * vertices, because a vertex holds one normal. Segment counts that are too low are raised to a
 * minimum instead of failing.
 */
#include "platform/engine/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

std::uint32_t Index(std::size_t i) {
  return static_cast<std::uint32_t>(i);
}

// The corners must be given in counter-clockwise order as seen from outside; the quad is split
// along the diagonal from a to c.
void Quad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

}  // namespace

Mesh Mesh::Box(glm::vec3 size) {
  Mesh m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, so that u x v = n (counter-clockwise from outside).
    const glm::vec3 u = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(-n.z, 0, n.x);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = Index(m.vertices.size());
    for (const glm::vec2 c :
         {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      // Each corner of the cube from -1 to 1 is scaled by the half size. For size (2, 4, 6) the
      // first corner of the +X face is (1, 1, -1) times (1, 2, 3), giving (1, 2, -3).
      m.vertices.push_back((n + u * c.x + v * c.y) * h);
      m.normals.push_back(n);
    }
    Quad(m, base, base + 1, base + 2, base + 3);
  }
  return m;
}

Mesh Mesh::Hole(float radius, float rim, float depth, float height, int segments) {
  Mesh m;
  segments = std::max(segments, 3);
  const float top = height * 0.5f;
  // The depth is capped at the height, so the floor never drops below the outer wall: height 1 and
  // depth 2 put it at -0.5.
  const float floorY = top - std::min(depth, height);
  const float outer = radius + rim;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Adds a circle of vertices and returns the index of its first. A normal is the outward
  // direction times normalScale plus normalAdd: scale 1 faces out, -1 faces in, and scale 0 with
  // up added faces up.
  auto ring = [&](float r, float y, glm::vec3 normalScale, glm::vec3 normalAdd) {
    const auto first = Index(m.vertices.size());
    // The first vertex is repeated at the end, so band can use k + 1 without wrapping round.
    for (int i = 0; i <= segments; ++i) {
      const float a = step * static_cast<float>(i);
      // The negative sine makes angles run counter-clockwise seen from above, which the winding in
      // band relies on.
      const glm::vec3 d(std::cos(a), 0.0f, -std::sin(a));
      m.vertices.push_back(d * r + glm::vec3(0, y, 0));
      m.normals.push_back(glm::normalize(d * normalScale + normalAdd));
    }
    return first;
  };
  auto band = [&](std::uint32_t lower, std::uint32_t upper, bool outward) {
    for (int i = 0; i < segments; ++i) {
      const auto k = Index(static_cast<std::size_t>(i));
      if (outward)
        Quad(m, lower + k, lower + k + 1, upper + k + 1, upper + k);
      else
        Quad(m, lower + k, upper + k, upper + k + 1, lower + k + 1);
    }
  };
  const glm::vec3 up(0, 1, 0), none(0.0f);
  // Outer wall, rim (an annulus facing up), inner wall facing in, floor facing down.
  band(ring(outer, -top, glm::vec3(1), none), ring(outer, top, glm::vec3(1), none), true);
  const auto rimOuter = ring(outer, top, none, up);
  const auto rimInner = ring(radius, top, none, up);
  // With the inner ring passed as the lower one, the inward winding yields triangles that face up.
  band(rimInner, rimOuter, false);
  // The two rings may be evaluated in either order; band relies only on the returned indices, so
  // just the vertex layout can differ.
  band(ring(radius, floorY, glm::vec3(-1), none), ring(radius, top, glm::vec3(-1), none), false);
  const auto centre = Index(m.vertices.size());
  m.vertices.emplace_back(0.0f, floorY, 0.0f);
  m.normals.emplace_back(0.0f, -1.0f, 0.0f);
  const auto edge = ring(radius, floorY, none, -up);
  for (int i = 0; i < segments; ++i) {
    const auto k = Index(static_cast<std::size_t>(i));
    // The fan runs backwards through the ring because the disc is seen from below.
    m.indices.insert(m.indices.end(), {centre, edge + k + 1, edge + k});
  }
  return m;
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
  Mesh m;
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  // Side: a ring at each end.
  for (int i = 0; i <= segments; ++i) {
    const float a = step * static_cast<float>(i);
    const glm::vec3 n(std::cos(a), 0.0f, -std::sin(a));
    m.vertices.push_back(n * radius + glm::vec3(0, -h, 0));
    m.normals.push_back(n);
    m.vertices.push_back(n * radius + glm::vec3(0, h, 0));
    m.normals.push_back(n);
  }
  for (int i = 0; i < segments; ++i) {
    // Side vertices alternate bottom and top, so segment i starts at 2i. Segment 1 joins 2, 4, 5
    // and 3.
    const auto b = Index(static_cast<std::size_t>(i) * 2);
    Quad(m, b, b + 2, b + 3, b + 1);
  }
  // Caps: a centre and a ring each.
  for (const float side : {1.0f, -1.0f}) {
    const auto centre = Index(m.vertices.size());
    const glm::vec3 n(0, side, 0);
    m.vertices.push_back(n * h);
    m.normals.push_back(n);
    for (int i = 0; i < segments; ++i) {
      const float a = step * static_cast<float>(i);
      m.vertices.push_back(glm::vec3(std::cos(a) * radius, side * h, -std::sin(a) * radius));
      m.normals.push_back(n);
    }
    for (int i = 0; i < segments; ++i) {
      const auto a = centre + 1 + Index(static_cast<std::size_t>(i));
      // Cap rings hold no repeated vertex, so the last segment wraps back to the first.
      const auto b = centre + 1 + Index(static_cast<std::size_t>((i + 1) % segments));
      if (side > 0)
        m.indices.insert(m.indices.end(), {centre, a, b});
      else
        m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
  return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  Mesh m;
  segments = std::max(segments, 3);
  // Two rings are the least that leave a row of vertices between the poles.
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    const float polar = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float az = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n(std::sin(polar) * std::cos(az), std::cos(polar),
                        -std::sin(polar) * std::sin(az));
      m.vertices.push_back(n * radius);
      m.normals.push_back(n);
    }
  }
  // Each row has one vertex more than there are segments, since the seam is stored twice.
  const auto row = Index(static_cast<std::size_t>(segments) + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto a = Index(static_cast<std::size_t>(r)) * row + Index(static_cast<std::size_t>(s));
      // At the poles one triangle of each quad has no area; leave it out.
      if (r != rings - 1) m.indices.insert(m.indices.end(), {a, a + row, a + row + 1});
      if (r != 0) m.indices.insert(m.indices.end(), {a, a + row + 1, a + 1});
    }
  }
  return m;
}

Mesh Mesh::Tube(const std::vector<glm::vec3>& points, float radius, int sides, bool caps) {
  Mesh m;
  Tube(m, points, radius, sides, caps);
  return m;
}

// Rebuilds m in place; clearing keeps the vectors' capacity, so repeated rebuilds of a similar
// size need few allocations. The input must not be one of m's own vectors, as they are emptied
// before it is read.
void Mesh::Tube(Mesh& m, const std::vector<glm::vec3>& input, float radius, int sides, bool caps) {
  m.vertices.clear();
  m.normals.clear();
  m.indices.clear();
  m.surface.clear();
  sides = std::max(sides, 3);
  // Coincident points carry no direction; drop them.
  std::vector<glm::vec3> pts;
  pts.reserve(input.size());
  for (const glm::vec3& p : input) {
    if (pts.empty() || glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
  }
  // Fewer than two distinct points leave the mesh empty.
  if (pts.size() < 2) return;

  const std::size_t n = pts.size();
  // End points take the direction of their only segment; inner points take that from the previous
  // to the next neighbour, which tilts the ring evenly at a bend.
  auto tangentAt = [&](std::size_t i) {
    const glm::vec3 d = i == 0       ? pts[1] - pts[0]
                        : i == n - 1 ? pts[n - 1] - pts[n - 2]
                                     : pts[i + 1] - pts[i - 1];
    const float len = glm::length(d);
    return len > 1e-9f ? d / len
                       : glm::normalize(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]);
  };
  // Parallel transport keeps the rings from twisting along the rope.
  glm::vec3 t = tangentAt(0);
  // The starting axis must not be nearly parallel to the tangent, or removing the tangent's share
  // would leave almost nothing. A vertical tube therefore starts from X.
  glm::vec3 normal = std::fabs(t.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  normal = glm::normalize(normal - t * glm::dot(normal, t));
  const float step = glm::two_pi<float>() / static_cast<float>(sides);
  float along = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    // Distance along the tube is counted in radii: with radius 0.5 and points 1 apart it runs 0,
    // 2, 4. The lower limit avoids dividing by a zero radius.
    if (i > 0) along += glm::length(pts[i] - pts[i - 1]) / std::max(radius, 1e-6f);
    const glm::vec3 ti = tangentAt(i);
    // The previous ring's normal is flattened into the plane of this ring, which turns it no more
    // than the bend requires.
    normal = normal - ti * glm::dot(normal, ti);
    const float len = glm::length(normal);
    // If the path turns straight into the old normal, nothing is left after flattening, so a new
    // perpendicular is chosen and the rings may twist at that point.
    normal = len > 1e-6f
                 ? normal / len
                 : glm::normalize(glm::cross(
                       ti, std::fabs(ti.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
    const glm::vec3 binormal = glm::cross(ti, normal);
    for (int s = 0; s < sides; ++s) {
      const float a = step * static_cast<float>(s);
      const glm::vec3 dir = normal * std::cos(a) + binormal * std::sin(a);
      m.vertices.push_back(pts[i] + dir * radius);
      m.normals.push_back(dir);
      // Cosine and sine stay continuous all the way round, unlike an angle, so the last side can
      // share vertices with the first.
      m.surface.emplace_back(std::cos(a), std::sin(a), along);
    }
  }
  const auto S = Index(static_cast<std::size_t>(sides));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto base = Index(i) * S;
    for (std::uint32_t s = 0; s < S; ++s) {
      const std::uint32_t s1 = (s + 1) % S;
      // With 4 sides, side 3 of ring 1 wraps to vertex 4 and joins 7, 4, 8 and 11.
      Quad(m, base + s, base + s1, base + S + s1, base + S + s);
    }
  }
  if (!caps) return;
  for (const bool start : {true, false}) {
    const std::size_t i = start ? 0 : n - 1;
    const glm::vec3 capNormal = start ? -tangentAt(0) : tangentAt(n - 1);
    const auto centre = Index(m.vertices.size());
    m.vertices.push_back(pts[i]);
    m.normals.push_back(capNormal);
    // The centre is 0, 0 across the section and takes its distance along from the ring it closes.
    m.surface.emplace_back(0.0f, 0.0f, m.surface[Index(i) * S].z);
    const auto ring = Index(m.vertices.size());
    for (std::uint32_t s = 0; s < S; ++s) {
      // The end ring is copied because its wall normals point sideways, while the cap needs them
      // along the axis.
      m.vertices.push_back(m.vertices[Index(i) * S + s]);
      m.normals.push_back(capNormal);
      m.surface.push_back(m.surface[Index(i) * S + s]);
    }
    for (std::uint32_t s = 0; s < S; ++s) {
      const std::uint32_t s1 = (s + 1) % S;
      // The start cap faces against the path, so its winding is reversed.
      if (start)
        m.indices.insert(m.indices.end(), {centre, ring + s1, ring + s});
      else
        m.indices.insert(m.indices.end(), {centre, ring + s, ring + s1});
    }
  }
}

}  // namespace engine
