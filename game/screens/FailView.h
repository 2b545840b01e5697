// FailView: the challenge-level failure screen: a revive for a rewarded video, or give up and
// restart. It shows the reward of the challenge being played, read at each show.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

struct ChallengeLevelsConfig;

class FailView : public UiBase {
 public:
  const ChallengeLevelsConfig* challengeLevelConfig = nullptr;

  std::string WinName() const override { return "FailView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void OnGoOn();
  void OnRestart();
};
