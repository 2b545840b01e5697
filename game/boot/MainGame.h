// MainGame: the start-up component of the game scene. Waking, it fits the camera's field of
// view and the board (`plan`) to the screen's aspect, sizes the UI root and opens the player
// record, and fits them again whenever the backend reports a new screen size; starting, it starts
// the level session, enters the main panel, plays the music, asks for the splash ad and runs the
// first-launch bookkeeping. For the rest of the run it turns the Back key into the exit dialog and
// asks for an interstitial on the way back from the background, unless a video or a login holds the
// foreground.
//
// The first-launch flag is written last, so a run that dies half-way through the first
// launch is a first launch again rather than a later one without its sign-in list.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

class MainGame : public engine::Component {
 public:
  static constexpr float kDesignAspect = 0.5622189f;  // 750 / 1334
  static constexpr float kDesignFieldOfView = 40.0f;
  static constexpr const char* kSignInListKey = "siginList";

  // The running start-up component, set when it wakes.
  static inline MainGame* m_this = nullptr;

  std::string click;
  engine::GameObject* plan = nullptr;

  // MainGame and Logo, for the scene loader. Safe to call more than once.
  static void Register();

  // The vertical field of view for a screen of width x height pixels, and the factor the
  // board's scale is multiplied by: the design's below its aspect, growing with a taller one.
  static float FieldOfView(int width, int height);
  static float PlanScale(int width, int height);

  ~MainGame() override;

  void Load(engine::Fields& fields) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void FitToScreen(int width, int height);

  glm::vec3 planAuthored_{1.0f};
  int screenListener_ = 0;
};
