// RopeSolver: the scene object that owns a rope solver. Its RopeActor children live in it; the
// runtime's physics phase advances every live solver in fixed steps (AdvanceAll), and each
// step ends with the solver's contact report. The authored fields tune the solver and give
// the board's floor, on which ropes come to rest.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/rope/Blueprint.h"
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
  // The rope layout at a resource path, read once for this solver's life: layouts do not
  // change while a scene runs, and the next scene's solver reads them afresh.
  std::shared_ptr<const rope::Blueprint> Layout(const std::string& path);
  // The same without a cache (a rope with no solver).
  static std::shared_ptr<const rope::Blueprint> ReadLayout(const std::string& path);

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
  std::map<std::string, std::shared_ptr<const rope::Blueprint>, std::less<>> layouts_;
};
