/*
 * Fills a renderer from its scene fields: material first, then the colours laid over it, then the
 * mesh. The shape name selects one of the Mesh generators, and each branch starts from local
 * defaults and reads only the parameters its shape has. The finished mesh goes through the mesh()
 * setter, not straight into mesh_, so that the revision moves with it.
 */
#include "platform/engine/MeshRenderer.h"

#include "platform/engine/SceneLoader.h"

namespace engine {

void MeshRenderer::Load(Fields& fields) {
  std::string materialPath;
  fields.Get("material", materialPath);
  if (!materialPath.empty()) {
    try {
      material_ = Material::Load(materialPath);
    } catch (const SceneError& e) {
      // Reported again under this object's own field, so the message names the place that refers
      // to the material as well as what went wrong in it.
      fields.Fail("material", e.what());
    }
  }
  // These reads must follow the material load: it replaces material_ as a whole and would wipe out
  // an override read earlier.
  fields.Get("color", material_.color);
  fields.Get("emissionColor", material_.emissionColor);
  fields.Get("receiveShadows", receiveShadows);
  fields.Object("mesh", [&](Fields& m) {
    std::string shape;
    m.Get("shape", shape);
    if (shape == "box") {
      glm::vec3 size(1.0f);
      m.Get("size", size);
      mesh(std::make_shared<Mesh>(Mesh::Box(size)));
    } else if (shape == "cylinder") {
      float radius = 0.5f, height = 2.0f;
      int segments = 24;
      m.Get("radius", radius);
      m.Get("height", height);
      m.Get("segments", segments);
      mesh(std::make_shared<Mesh>(Mesh::Cylinder(radius, height, segments)));
    } else if (shape == "sphere") {
      float radius = 0.5f;
      int segments = 24, rings = 16;
      m.Get("radius", radius);
      m.Get("segments", segments);
      m.Get("rings", rings);
      mesh(std::make_shared<Mesh>(Mesh::Sphere(radius, segments, rings)));
    } else if (shape == "hole") {
      float radius = 0.15f, rim = 0.04f, depth = 0.06f, height = 0.1f;
      int segments = 24;
      m.Get("radius", radius);
      m.Get("rim", rim);
      m.Get("depth", depth);
      m.Get("height", height);
      m.Get("segments", segments);
      // A rim of 0 is accepted, while the other three must be above 0.
      if (radius <= 0.0f || rim < 0.0f || depth <= 0.0f || height <= 0.0f)
        m.Fail("radius", "a hole needs a positive radius, depth and height and a rim of 0 or more");
      mesh(std::make_shared<Mesh>(Mesh::Hole(radius, rim, depth, height, segments)));
    } else if (shape == "tube") {
      std::vector<glm::vec3> points;
      float radius = 0.05f;
      int sides = 8;
      m.Get("points", points);
      m.Get("radius", radius);
      m.Get("sides", sides);
      mesh(std::make_shared<Mesh>(Mesh::Tube(points, radius, sides)));
    } else {
      m.Fail("shape", "expected \"box\", \"cylinder\", \"sphere\", \"hole\" or \"tube\"");
    }
  });
}

}  // namespace engine
