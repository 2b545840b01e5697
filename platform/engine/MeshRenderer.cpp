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
      fields.Fail("material", e.what());
    }
  }
  fields.Get("color", material_.color);
  fields.Get("emissionColor", material_.emissionColor);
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
    } else if (shape == "tube") {
      std::vector<glm::vec3> points;
      float radius = 0.05f;
      int sides = 8;
      m.Get("points", points);
      m.Get("radius", radius);
      m.Get("sides", sides);
      mesh(std::make_shared<Mesh>(Mesh::Tube(points, radius, sides)));
    } else {
      m.Fail("shape", "expected \"box\", \"cylinder\", \"sphere\" or \"tube\"");
    }
  });
}

}  // namespace engine
