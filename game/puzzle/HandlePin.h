// HandlePin: the dress of an end handle: two body meshes and the pin models, of which model 0
// (the base) and the worn one show.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace engine {
class MeshRenderer;
}
class Pin;

class HandlePin : public engine::Component {
 public:
  std::vector<Pin*> pins;
  engine::MeshRenderer* m1 = nullptr;
  engine::MeshRenderer* m2 = nullptr;
  int curId = 0;

  void ChangePin(int id);
  void ChangeColor(glm::vec4 c);
  void Load(engine::Fields& fields) override;
};
