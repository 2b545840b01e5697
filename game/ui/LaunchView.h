// LaunchView: the launch window. It fills its progress bar "n1" over three seconds, then
// loads the game scene and closes itself once the new scene is active. No screen opens it;
// the app hands it the runtime that loads scenes (UseRuntime).
#pragma once

#include <string>

#include "game/ui/UiBase.h"

namespace engine {
class Runtime;
}

class LaunchView : public UiBase {
 public:
  static constexpr float kFillSeconds = 3.0f;

  ~LaunchView() override;

  std::string WinName() const override { return "LaunchView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // The runtime whose scene the window replaces; nullptr to forget it.
  static void UseRuntime(engine::Runtime* runtime);

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void LoadGame();
  void Unsubscribe();

  int sceneListener_ = 0;
  engine::Runtime* listenedRuntime_ = nullptr;
};
