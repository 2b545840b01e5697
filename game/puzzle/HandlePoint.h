// HandlePoint: a hole of the board; remembers the end handle that sits in it (none: free).
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Transform;
}

class HandlePoint : public engine::Component {
 public:
  engine::Transform* handle = nullptr;

  void Load(engine::Fields& fields) override;
};
