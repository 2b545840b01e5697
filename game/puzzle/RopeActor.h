// RopeActor: one rope of the parent RopeSolver, on a scene object. The rope's own space is the
// object's world pose when a layout is assigned. While the object is inactive the rope has no
// particles in the solver (it neither moves nor collides); the rope's MeshRenderer, if any, is
// redrawn as a tube through the particles every frame.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/rope/Actor.h"

class RopeSolver;

class RopeActor : public engine::Component {
 public:
  ~RopeActor() override;

  // Made on first use in the parent solver.
  rope::Actor& actor();
  RopeSolver* solver();

  void AssignBlueprint(std::shared_ptr<const rope::Blueprint> blueprint);
  void ClearBlueprint();
  bool HasBlueprint();

  void Load(engine::Fields& fields) override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RopeSolver* solver_ = nullptr;
  rope::Actor* actor_ = nullptr;
  std::vector<glm::vec3> points_;
};
