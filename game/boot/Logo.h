// Logo: the start-up component of a logo scene; starting, it only enters the main panel.
#pragma once

#include "platform/engine/Component.h"

class Logo : public engine::Component {
 public:
  void Start() override;
};
