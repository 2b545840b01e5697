// RopeCursor: changes the rest length of the RopeActor on the same object (every segment
// scaled alike).
#pragma once

#include "platform/engine/Component.h"

class RopeCursor : public engine::Component {
 public:
  void ChangeCursor(float length);
  float Length() const;
};
