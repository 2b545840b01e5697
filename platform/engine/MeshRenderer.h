// engine::MeshRenderer: draws a mesh with a material. The renderer draws it while the
// component is enabled (its visible flag) and its object is active. The mesh is shared data
// the owner may rewrite (a rope's tube each frame); its revision tells the renderer to
// upload it again.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  // This renderer's own material: changes touch this renderer only.
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  void material(const Material& value) { material_ = value; }

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void mesh(std::shared_ptr<Mesh> value) {
    mesh_ = std::move(value);
    ++revision_;
  }
  // A floor that shows the soft shadows of the meshes above it (the board).
  bool receiveShadows = false;

  // Call after rewriting the mesh in place.
  void MarkMeshChanged() { ++revision_; }
  std::uint64_t meshRevision() const { return revision_; }

  // "material": a resource path; "color"/"emissionColor" override it; "mesh": a shape
  // (docs/scene-format.md); "receiveShadows".
  void Load(Fields& fields) override;

 private:
  Material material_;
  std::shared_ptr<Mesh> mesh_;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
