// MainPanel: the game's one panel; its package holds every window, MainView opens first.
#pragma once

#include "game/ui/PanelBase.h"

class MainPanel : public PanelBase {
 public:
  std::string FirstWinName() const override { return "MainView"; }
  bool IsUnLoad() const override { return false; }
  std::string PackageName() const override { return "MainPanel"; }
  std::vector<std::string> AssetsGroup() const override { return {"FGUI/MainPanel"}; }
};
