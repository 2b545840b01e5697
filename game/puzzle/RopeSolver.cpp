/*
 * Keeps a process-wide list of solver components and advances each active one once per physics
 * phase. The rope::Solver behind a component is built on the first solver() call from def_ and
 * groundY_, so Load has to run before that call for the authored settings to count. Rope layouts
 * are parsed and checked by ReadLayout, and Layout caches them per component, so ropes asking for
 * the same path share one blueprint.
 */
#include "game/puzzle/RopeSolver.h"

#include <algorithm>
#include <vector>

#include "game/puzzle/RuntimeRope.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"

namespace {
// Solvers of live components, in creation order.
std::vector<RopeSolver*>& Live() {
  static std::vector<RopeSolver*> live;
  return live;
}
}  // namespace

RopeSolver::RopeSolver() {
  Live().push_back(this);
}

RopeSolver::~RopeSolver() {
  std::erase(Live(), this);
}

rope::Solver& RopeSolver::solver() {
  if (!solver_) {
    solver_ = std::make_unique<rope::Solver>(def_);
    if (groundY_) solver_->Ground(rope::PlaneCollider{{0.0f, 1.0f, 0.0f}, *groundY_});
  }
  return *solver_;
}

std::shared_ptr<const rope::Blueprint> RopeSolver::Layout(const std::string& path) {
  if (auto it = layouts_.find(path); it != layouts_.end()) return it->second;
  auto blueprint = ReadLayout(path);
  layouts_.emplace(path, blueprint);
  return blueprint;
}

std::shared_ptr<const rope::Blueprint> RopeSolver::ReadLayout(const std::string& path) {
  auto text = engine::Resources::LoadText(path);
  auto blueprint = std::make_shared<const rope::Blueprint>(rope::Blueprint::Parse(*text, path));
  if (blueprint->Groups().empty() || blueprint->ActiveCount() < 1)
    throw rope::BlueprintError(path + ": a rope layout needs a group and a particle");
  return blueprint;
}

void RopeSolver::Load(engine::Fields& fields) {
  fields.Get("substeps", def_.substeps);
  fields.Get("damping", def_.damping);
  fields.Get("friction", def_.friction);
  fields.Get("bendCompliance", def_.bendCompliance);
  fields.Get("gravity", def_.gravity);
  // The report is sure where the ropes judge touching.
  def_.contactFloor = RuntimeRope::kTouching;
  // An absent field leaves groundY_ empty and the solver without a floor; a plain float could not
  // tell that from a floor authored at height 0.
  if (fields.Has("groundY")) {
    float y = 0.0f;
    fields.Get("groundY", y);
    groundY_ = y;
  }
  if (def_.substeps < 1) fields.Fail("substeps", "a solver needs at least one substep");
}

void RopeSolver::OnDestroy() {
  // The destructor erases again; by then nothing is found, so either may run first.
  std::erase(Live(), this);
}

void RopeSolver::AdvanceAll(float frameTime) {
  // Contact listeners run inside Advance and may create or destroy solvers. Walking a copy keeps
  // the loop valid, the lookup skips a solver that has left the list, and one added meanwhile
  // waits for the next call.
  const auto snapshot = Live();
  for (RopeSolver* s : snapshot) {
    if (std::find(Live().begin(), Live().end(), s) == Live().end()) continue;
    if (!s->isActiveAndEnabled()) continue;
    rope::Solver& solver = s->solver();
    // An empty board has nothing to simulate (and the solver keeps last step's work lists
    // when it finds no rope segments at all).
    const bool any = std::any_of(solver.Actors().begin(), solver.Actors().end(),
                                 [](const auto& a) { return a->HasBlueprint(); });
    if (any) solver.Advance(frameTime);
  }
}

int RopeSolver::AddPhase(engine::Runtime& runtime) {
  return runtime.AddPhase(engine::Phase::Physics, "ropes",
                          [] { AdvanceAll(engine::Time::deltaTime()); });
}
