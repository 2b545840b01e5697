// Pin: a model tinted in its rope's colour (a pin model of an end handle, a head anchor). The
// model named "1" also glows in that colour.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"

namespace engine {
class MeshRenderer;
}

class Pin : public engine::Component {
 public:
  // May be empty: nothing to tint.
  std::vector<engine::MeshRenderer*> meshs;

  void ChangeColor(glm::vec4 c);
  void Load(engine::Fields& fields) override;
};
