// NoADView: the notice that no video is available right now, opened by the host's no-ad
// answer; its button takes it away.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class NoADView : public UiBase {
 public:
  std::string WinName() const override { return "NoADView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
};
