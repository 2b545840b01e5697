// Gang: the stand. It shows one of its models (the worn stand skin) and lays out the head
// anchors: `num` points `offset` apart along x, centred on the start point.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Gang : public engine::Component {
 public:
  std::vector<engine::GameObject*> gangs;
  engine::Transform* startPoint = nullptr;
  float offset = 0.6f;

  void SetGang(int id);
  // None below two ropes.
  std::optional<std::vector<glm::vec3>> GetPoints(int num) const;
  void Load(engine::Fields& fields) override;
};
