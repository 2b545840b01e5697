// The board's dress: holes, pins, the stand and the camera views.
#include <cmath>

#include "game/puzzle/CameraManager.h"
#include "game/puzzle/Gang.h"
#include "game/puzzle/HandlePin.h"
#include "game/puzzle/HandlePoint.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/Pin.h"
#include "game/puzzle/RopeHandleControl.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneLoader.h"

void HandlePoint::Load(engine::Fields& fields) {
  fields.Get("handle", handle);
}

// Emission follows the colour only on a pin object named "1"; on the others the material's own
// emission stays as it was.
void Pin::ChangeColor(glm::vec4 c) {
  const bool glows = gameObject().name() == "1";
  for (engine::MeshRenderer* m : meshs) {
    if (!m) continue;
    m->material().SetColor("_Color", c);
    if (glows) m->material().SetColor("_EmissionColor", c);
  }
}

void Pin::Load(engine::Fields& fields) {
  fields.Get("meshs", meshs);
}

// The id is stored unchecked. With four models and id 2, models 0 and 2 show; an id past the end
// leaves model 0 alone showing, so the handle still has its base.
void HandlePin::ChangePin(int id) {
  curId = id;
  for (int i = 0; i < static_cast<int>(pins.size()); ++i) {
    if (pins[i]) pins[i]->gameObject().SetActive(i == 0 || i == id);
  }
}

void HandlePin::ChangeColor(glm::vec4 c) {
  if (m1) m1->material().SetColor("_Color", c);
  if (m2) m2->material().SetColor("_Color", c);
  // curId may lie outside the list, hence the range test. Just the worn model is recoloured, so
  // after ChangePin the colour has to be applied again for the new model to take it.
  if (curId >= 0 && curId < static_cast<int>(pins.size()) && pins[curId])
    pins[curId]->ChangeColor(c);
}

void HandlePin::Load(engine::Fields& fields) {
  fields.Get("pins", pins);
  fields.Get("m1", m1);
  fields.Get("m2", m2);
  fields.Get("curId", curId);
}

void Gang::SetGang(int id) {
  for (int i = 0; i < static_cast<int>(gangs.size()); ++i) {
    if (gangs[i]) gangs[i]->SetActive(i == id);
  }
}

// Half the row's width is taken off the start and half a step added back, which centres the row.
// Three points 0.6 apart begin at 0.3 - 0.9 = -0.6 and go on to 0 and 0.6.
std::optional<std::vector<glm::vec3>> Gang::GetPoints(int num) const {
  if (num < 2) return std::nullopt;
  const glm::vec3 s = startPoint ? startPoint->position() : transform().position();
  const float o = offset;
  const float n = static_cast<float>(num);
  std::vector<glm::vec3> points;
  points.reserve(static_cast<std::size_t>(num));
  for (int i = 0; i < num; ++i)
    points.push_back(s + glm::vec3(o * 0.5f - n * 0.5f * o + o * static_cast<float>(i), 0, 0));
  return points;
}

void Gang::Load(engine::Fields& fields) {
  fields.Get("gangs", gangs);
  fields.Get("startPoint", startPoint);
  fields.Get("offset", offset);
}

void CameraManager::SetSkinView() {
  inGameView_ = false;
  MoveCamera(skinPos, skinRot);
  if (auto* h = MyGameManager::Instance().handleControl) h->isMoving = true;
}

void CameraManager::SetPinView() {
  inGameView_ = false;
  MoveCamera(pinPos, pinRot);
  if (auto* h = MyGameManager::Instance().handleControl) h->isMoving = true;
}

void CameraManager::SetGameView() {
  inGameView_ = true;
  MoveCamera(gamePos, gameRot);
  if (auto* h = MyGameManager::Instance().handleControl) h->isMoving = false;
}

void CameraManager::FrameStand(int type) {
  // A zero tallPos counts as not authored, and the high stand then keeps the low view.
  tall_ = type == 1 && tallPos != glm::vec3(0.0f);
  gamePos = tall_ ? tallPos : lowPos_;
  gameRot = tall_ ? tallRot : lowRot_;
  // Away from the game view just the stored pose changes; SetGameView applies it on the way back.
  if (inGameView_) MoveCamera(gamePos, gameRot);
}

void CameraManager::MoveCamera(glm::vec3 pos, glm::vec3 rot) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  cam->transform().position(pos);
  cam->transform().eulerAngles(rot);
}

void CameraManager::Load(engine::Fields& fields) {
  fields.Get("skinPos", skinPos);
  fields.Get("skinRot", skinRot);
  fields.Get("pinPos", pinPos);
  fields.Get("pinRot", pinRot);
  fields.Get("tallPos", tallPos);
  fields.Get("tallRot", tallRot);
}

void CameraManager::Awake() {
  instance_ = this;
  // Recorded before any level frames its stand, so the low view is the authored one.
  if (engine::Camera* cam = engine::Camera::main()) {
    lowPos_ = gamePos = cam->transform().position();
    lowRot_ = gameRot = cam->transform().eulerAngles();
  }
}

void CameraManager::Start() {}

void CameraManager::OnDestroy() {
  // A newer instance may have taken the slot in its Awake, and the old one must not clear it.
  if (instance_ == this) instance_ = nullptr;
}
