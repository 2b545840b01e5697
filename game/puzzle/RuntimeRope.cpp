/*
 * Carries one rope from level load to its disappearance. ReSetRope binds a layout between head and
 * end handle and starts a lengthening tween; AddParticleCollision subscribes to the solver's
 * contact reports, and the first clear report, or the last one waited for, leads to RemoveRope.
 * That sets isShou, which makes Update shorten the rope each frame until it is hidden. Tween and
 * retraction both write the cursor's length, so the tween is killed before the retraction starts.
 */
#include "game/puzzle/RuntimeRope.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "game/host/AdControl.h"
#include "game/levels/BoardGeometry.h"
#include "game/puzzle/Effects.h"
#include "game/puzzle/HandlePin.h"
#include "game/puzzle/ParticleAttachment.h"
#include "game/puzzle/Pin.h"
#include "game/puzzle/RopeActor.h"
#include "game/puzzle/RopeCursor.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/puzzle/RopeSolver.h"
#include "game/state/MyGameInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/rope/Blueprint.h"
#include "platform/tween/TweenEngine.h"

namespace {

void Show(engine::Transform* t, bool shown) {
  if (t) t->gameObject().SetActive(shown);
}

}  // namespace

void RuntimeRope::Load(engine::Fields& fields) {
  fields.Get("solver", solver);
  fields.Get("ropeId", ropeId);
  fields.Get("handle", handle);
  // The id indexes the board's heads, ends and anchor points and also serves as the actor's phase.
  if (ropeId < 0 || ropeId > 3) fields.Fail("ropeId", "a rope id is 0 to 3");
}

void RuntimeRope::Awake() {
  ropeName = gameObject().name();
  rope = gameObject().GetComponent<RopeActor>();
  cursor = gameObject().GetComponent<RopeCursor>();
  const auto attachments = gameObject().GetComponents<ParticleAttachment>();
  if (!rope || !cursor || attachments.size() < 2)
    throw std::logic_error("rope '" + ropeName +
                           "' needs a RopeActor, a RopeCursor and two attachments");
  rope->actor().Phase(ropeId);
  // The start attachment, which holds the head, is the one authored Static. If the first is not,
  // the second takes that role without its own type being looked at.
  if (attachments[0]->attachmentType() != ParticleAttachment::AttachmentType::Static) {
    attachmentStart = attachments[1];
    attachmentEnd = attachments[0];
  } else {
    attachmentStart = attachments[0];
    attachmentEnd = attachments[1];
  }
  if (!solver) solver = rope->solver();
}

void RuntimeRope::Start() {}

// Reuses the rope object for another level. It may be called while the rope is still listening,
// lengthening or retracting, so all three are reset here.
void RuntimeRope::ReSetRope(int ropeNum, int type) {
  engine::Transform* head = handle->Head(ropeId);
  engine::Transform* end = handle->End(ropeId);
  auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
  // A report of the previous layout must not judge this one.
  RemoveParticleCollision();
  lengthTween_.Kill(false);

  if (rope->HasBlueprint()) {
    rope->ClearBlueprint();
    if (renderer) renderer->enabled(false);
    Show(head, false);
    attachmentStart->particleGroup(-1);
    attachmentEnd->particleGroup(-1);
    attachmentStart->target(nullptr);
  }
  const std::string layout = "Blueprints/Hongb/" + ropeName + "/" + std::to_string(ropeNum);
  blueprint = solver ? solver->Layout(layout) : RopeSolver::ReadLayout(layout);
  Show(end, true);
  Show(head, true);
  const auto& positions = blueprint->Positions();
  // The rope's first particle is tied to the pin's collar.
  end->localPosition(positions.front() - glm::vec3(0.0f, levels::kEndLiftY, 0.0f));
  // Only the first ActiveCount positions belong to the rope: with 40 active particles the head
  // goes to index 39.
  head->localPosition(positions[static_cast<std::size_t>(blueprint->ActiveCount() - 1)]);
  rope->AssignBlueprint(blueprint);
  attachmentStart->target(head);
  // The last group is the head's and group 0 the end handle's. ReadLayout rejects a layout without
  // groups, so the index is at least 0.
  attachmentStart->particleGroup(static_cast<int>(blueprint->Groups().size()) - 1);
  attachmentStart->attachmentType(ParticleAttachment::AttachmentType::Static);
  // The head sits on its particle while it is bound and moves to the board's anchor only
  // afterwards.
  head->position(handle->AnchorPoint(ropeId));
  attachmentEnd->target(end);
  attachmentEnd->particleGroup(0);
  attachmentEnd->attachmentType(ParticleAttachment::AttachmentType::Static);
  rope->actor().Phase(ropeId);
  if (renderer) renderer->enabled(true);
  // Seating picks the hole nearest to the end handle, so the handle must already stand where the
  // layout puts it.
  handle->SeatHandle(ropeId);
  ChangeRopeLength(type == 1 ? 5.0f : 4.0f);
  // Clearing isRemove lets AddParticleCollision listen again; clearing isShou stops a retraction
  // left over from the previous level.
  isRemove = false;
  isShou = false;
}

// Tweens from the cursor's current length to `len` over two seconds; length_ keeps the goal for
// FinishLength.
void RuntimeRope::ChangeRopeLength(float len) {
  length_ = len;
  lengthTween_ = tween::To<float>([this] { return cursor->Length(); },
                                  [this](float v) { cursor->ChangeCursor(v); }, len, 2.0f);
}

void RuntimeRope::FinishLength() {
  if (!lengthTween_.IsPlaying()) return;
  // Kill(false) stops the tween where it stands, so the goal length is written by hand.
  lengthTween_.Kill(false);
  cursor->ChangeCursor(length_);
}

void RuntimeRope::AddParticleCollision() {
  // A rope already taken off is not judged again, and a second call while listening neither
  // subscribes twice nor restarts the count of reports.
  if (isRemove || listening_ || !solver) return;
  solver->solver().OnParticleCollision.Add(this, &RuntimeRope::Solver_OnParticleCollision);
  listening_ = true;
  reports_ = 0;
}

// Does nothing unless listening, so the reset, OnDisable and OnDestroy can each call it without
// checking.
void RuntimeRope::RemoveParticleCollision() {
  if (!listening_ || !solver) return;
  solver->solver().OnParticleCollision.Remove(this, &RuntimeRope::Solver_OnParticleCollision);
  listening_ = false;
}

// Judges one report. A contact counts when it is closer than kTouching (0.005 does, 0.02 does not)
// and its first particle belongs to this rope, matched by name. The first report without such a
// contact removes the rope. Touching reports 1 to 14 keep it listening; the 15th removes it even
// if it still touches.
void RuntimeRope::Solver_OnParticleCollision(rope::Solver& s, const std::vector<rope::Contact>& e) {
  for (const rope::Contact& c : e) {
    if (c.distance >= kTouching) continue;
    const rope::Actor* owner = s.ActorOf(c.particleA);
    if (owner && owner->Name() == ropeName) {
      hasCollision = true;
      break;
    }
  }
  ++reports_;
  if (hasCollision && reports_ < kContactWait) {
    hasCollision = false;
    return;  // still pressed against another rope: look again next step
  }
  hasCollision = false;
  // Unsubscribing comes first, so code reached through OnLeave finds the rope no longer listening.
  RemoveParticleCollision();
  RemoveRope();
}

void RuntimeRope::RemoveRope() {
  engine::Transform* end = handle->End(ropeId);
  Show(end, false);
  puzzle::SpawnEffect("effect_hexue", end->position(), glm::quat(1, 0, 0, 0), 2.0f);
  // Sparks along the whole rope as it lets go, not only at its end.
  if (rope != nullptr && rope->HasBlueprint()) {
    std::vector<glm::vec3> path;
    rope->actor().CopyPositions(path);
    // Spaces the sparks a fifth of the path apart and skips both end particles. With 42 particles
    // the step is 8 and sparks appear at 8, 16, 24, 32 and 40; with 40 particles the last falls
    // away. The minimum of 1 keeps the loop advancing on paths shorter than five.
    const std::size_t step = std::max<std::size_t>(path.size() / 5, 1);
    for (std::size_t i = step; i + 1 < path.size(); i += step)
      puzzle::SpawnEffect("effect_hexue", path[i], glm::quat(1, 0, 0, 0), 2.0f);
  }
  // Has to precede OnLeave, whose listeners are promised a hole that is already free.
  handle->CheckHandle2();
  OnLeave(ropeId);
  // Only the end is let go; the start attachment keeps holding the head, so the rope draws in
  // towards it.
  attachmentEnd->target(nullptr);
  attachmentEnd->particleGroup(-1);
  // The load's lengthening would hold the rope back from retracting.
  lengthTween_.Kill(false);
  isRemove = true;
  isShou = true;
}

// Shortens the rope by kShrinkSpeed and finishes on the frame that begins with a length below 1.
// From length 5 that takes roughly (5 - 1) / 7.5 = 0.53 seconds.
void RuntimeRope::Update() {
  if (!isShou) return;
  const float length = cursor->Length();
  cursor->ChangeCursor(std::max(0.0f, length - kShrinkSpeed * engine::Time::deltaTime()));
  if (length >= 1.0f) return;
  isShou = false;
  rope->ClearBlueprint();
  if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) renderer->enabled(false);
  engine::Transform* head = handle->Head(ropeId);
  Show(head, false);
  // The head attachment is released only now, because it had to hold the rope during the whole
  // retraction.
  attachmentStart->particleGroup(-1);
  attachmentStart->target(nullptr);
  puzzle::SpawnEffect("effect_shoujianshe", head->position(), glm::quat(1, 0, 0, 0), 2.0f);
  if (MyGameInfo::Instance().IsVibrator() == 1) AdControl::Instance().CallShake();
}

void RuntimeRope::ChangeMaterial(int id) {
  const engine::Material material =
      engine::Material::Load("Materials/Rope/Rope" + std::to_string(id));
  if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>())
    renderer->material(material);
  if (engine::Transform* head = handle->Head(ropeId)) {
    if (auto* m = head->gameObject().GetComponentInChildren<engine::MeshRenderer>(true))
      m->material(material);
  }
}

void RuntimeRope::ChangeColor() {
  const glm::vec4 c = MyGameInfo::Instance().ropeColors.at(static_cast<std::size_t>(ropeId));
  if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>())
    renderer->material().SetColor("_Color", c);
  if (auto* pin = handle->Head(ropeId)->gameObject().GetComponent<Pin>()) pin->ChangeColor(c);
  if (auto* pin = handle->End(ropeId)->gameObject().GetComponent<HandlePin>()) pin->ChangeColor(c);
}

// Disabling abandons a running retraction for good: isShou is set again only by RemoveRope, so
// enabling the rope does not resume it.
void RuntimeRope::OnDisable() {
  RemoveParticleCollision();
  lengthTween_.Kill(false);
  isShou = false;
}

void RuntimeRope::OnDestroy() {
  RemoveParticleCollision();
}
