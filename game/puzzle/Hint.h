// Hint: the first level's pointing hand. It pulses over the handle to lift and then over the
// hole to drop it in, and leaves only that hole open to input; each step of the player's move
// advances it along a fixed hole sequence. A press the open hole does not take makes it shake,
// so a wrong tap is seen. Once the sequence is used up every hole takes touches again, while
// the hand stays where it is until the level is won.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"
#include "platform/tween/Link.h"
#include "platform/tween/Tween.h"

class RopeHandleControl;

class Hint : public engine::Component {
 public:
  // Set by the session when it shows the hand.
  RopeHandleControl* handle = nullptr;
  std::vector<int> level1{3, 0};
  std::vector<int> level2{0, 2, 4, 1};
  std::vector<int> level3{4, 2, 3, 1, 2, 0};
  int id = 0;
  // A live hint's holes (set by the session past the first level): the handle, then its hole.
  std::vector<int> path;

  // Where the hand stands over a hole: its fingertip just above a pin's head.
  static constexpr glm::vec3 kOverHole{0.0f, 0.95f, 0.08f};

  void Next();
  bool UsedUp() const { return id >= static_cast<int>(Sequence().size()); }
  // The wrong-tap feedback: a quick shake where the hand stands.
  void Shake();

  void Load(engine::Fields& fields) override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ForgetBoard() { handle = nullptr; }
  const std::vector<int>& Sequence() const;

  tween::Link link_;
  tween::Tween shake_;
  glm::vec3 at_{0.0f};
};
