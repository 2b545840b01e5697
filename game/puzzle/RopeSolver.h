// RopeSolver: the scene object that owns a rope solver. Its RopeActor children live in it; the
// runtime's physics phase advances every live solver in fixed steps (AdvanceAll), and each
// step ends with the solver's contact report. The authored fields tune the solver and give
// the board's floor, on which ropes come to rest.
#pragma once

#include <memory>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/rope/Solver.h"

namespace engine {
class Runtime;
}

class RopeSolver : public engine::Component {
 public:
  RopeSolver();
  ~RopeSolver() override;

  // Made on first use with the authored settings.
  rope::Solver& solver();

  void Load(engine::Fields& fields) override;
  void OnDestroy() override;

  // Advances every live solver by one frame's time.
  static void AdvanceAll(float frameTime);
  // Adds AdvanceAll, with the frame's scaled time, to the runtime's physics phase.
  static int AddPhase(engine::Runtime& runtime);

 private:
  rope::SolverDef def_;
  std::optional<float> groundY_;
  std::unique_ptr<rope::Solver> solver_;
};
