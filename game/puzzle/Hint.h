// Hint: the first level's pointing hand. It pulses, stands by the hole to touch next and
// leaves only that hole open to input; each step of the player's move advances it along a
// fixed hole sequence. Once the sequence is used up every hole takes touches again, while the
// hand stays where it is until the level is won.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/tween/Link.h"

class RopeHandleControl;

class Hint : public engine::Component {
 public:
  RopeHandleControl* handle = nullptr;
  std::vector<int> level1{3, 0};
  std::vector<int> level2{0, 2, 4, 1};
  std::vector<int> level3{4, 2, 3, 1, 2, 0};
  int id = 0;

  void Next();

  void Load(engine::Fields& fields) override;
  void Start() override;
  void OnDestroy() override;

 private:
  tween::Link link_;
};
