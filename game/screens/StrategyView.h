// StrategyView: the dividend rules, opened by the dividend screen's rules button; its back
// button closes it.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class StrategyView : public UiBase {
 public:
  std::string WinName() const override { return "StrategyView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
};
