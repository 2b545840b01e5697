// ExitView: the dialog the Back key opens to confirm leaving the game. Its yes button
// quits through the engine; its no button takes the dialog away and leaves the screen below
// as it was.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class ExitView : public UiBase {
 public:
  std::string WinName() const override { return "ExitView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
};
