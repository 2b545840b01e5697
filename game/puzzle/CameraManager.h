// CameraManager: the camera's three views. The game view is recorded when the component
// starts; the rope-skin/stand view and the pin view are authored. Leaving the game view locks
// the handles, returning to it unlocks them. The high stand has a game view of its own
// (authored `tallPos`, `tallRot`), set back far enough to show its anchors below the top bar.
#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

class CameraManager : public engine::Component {
 public:
  glm::vec3 gamePos{0.0f};
  glm::vec3 gameRot{0.0f};
  glm::vec3 skinPos{0.0f};
  glm::vec3 skinRot{0.0f};
  glm::vec3 pinPos{0.0f};
  glm::vec3 pinRot{0.0f};
  glm::vec3 tallPos{0.0f};
  glm::vec3 tallRot{0.0f};

  // The live instance, or null.
  static CameraManager* Instance() { return instance_; }

  void SetSkinView();
  void SetPinView();
  void SetGameView();
  // The game view for a level whose stand `type` is given (1: the high stand).
  void FrameStand(int type);

  void Load(engine::Fields& fields) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void MoveCamera(glm::vec3 pos, glm::vec3 rot);
  static inline CameraManager* instance_ = nullptr;
  glm::vec3 lowPos_{0.0f}, lowRot_{0.0f};
  bool tall_ = false;
  bool inGameView_ = true;
};
