/*
 * Links a scene object to one rope in the parent solver. The actor lives in that solver, and this
 * component keeps a raw pointer to it from first use until OnDestroy. AssignBlueprint gives the
 * rope its particles, Update draws them as a tube, and OnDisable takes them out again.
 */
#include "game/puzzle/RopeActor.h"

#include "game/puzzle/RopeSolver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/rope/Solver.h"

RopeActor::~RopeActor() = default;

RopeSolver* RopeActor::solver() {
  if (!solver_) solver_ = gameObject().GetComponentInParent<RopeSolver>();
  return solver_;
}

rope::Actor& RopeActor::actor() {
  if (!actor_) {
    RopeSolver* owner = solver();
    if (!owner)
      throw std::logic_error("rope '" + gameObject().name() + "' has no RopeSolver above it");
    actor_ = &owner->solver().AddActor(gameObject().name());
  }
  return *actor_;
}

void RopeActor::AssignBlueprint(std::shared_ptr<const rope::Blueprint> blueprint) {
  rope::Actor& a = actor();
  // The origin is set first, so the layout is placed by the object's pose as it stands at this
  // moment.
  a.Origin(rope::Pose{transform().position(), transform().rotation()});
  a.AssignBlueprint(std::move(blueprint));
}

void RopeActor::ClearBlueprint() {
  // Tests actor_ instead of calling actor(), so clearing a rope that was never used does not
  // create one in the solver.
  if (actor_) actor_->ClearBlueprint();
}

bool RopeActor::HasBlueprint() {
  return actor_ != nullptr && actor_->HasBlueprint();
}

void RopeActor::Load(engine::Fields& fields) {
  (void)fields;
}

void RopeActor::OnDisable() {
  // An inactive rope takes no part in the simulation.
  ClearBlueprint();
}

void RopeActor::Update() {
  if (!actor_ || !actor_->HasBlueprint()) return;
  auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
  if (!renderer || !renderer->enabled()) return;
  actor_->CopyPositions(points_);
  // The tube is drawn in this object's space.
  for (auto& p : points_)
    p = transform().InverseTransformPoint(p);
  auto mesh = renderer->mesh();
  if (!mesh || mesh.use_count() > 1) {
    mesh = std::make_shared<engine::Mesh>();
    renderer->mesh(mesh);
  }
  engine::Mesh::Tube(*mesh, points_, actor_->Radius(), 6, true);
  renderer->MarkMeshChanged();
}

void RopeActor::OnDestroy() {
  // solver_ is set whenever actor_ is, because actor() finds its solver through solver().
  if (actor_ && solver_) solver_->solver().RemoveActor(*actor_);
  actor_ = nullptr;
}
