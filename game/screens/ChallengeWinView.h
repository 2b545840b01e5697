// ChallengeWinView: the challenge-won screen. It pays the challenge's reward into Golds, twice
// that after a watched rewarded video, and goes back to the current normal level.
#pragma once

#include <string>

#include "game/state/ChallengeLevelsConfig.h"
#include "game/ui/UiBase.h"

class ChallengeWinView : public UiBase {
 public:
  static constexpr int kChallenges = 14;

  // The challenge just won, taken at each show; null outside a challenge (nothing to pay).
  const ChallengeLevelsConfig* challengeLevelConfig = nullptr;

  std::string WinName() const override { return "ChallengeWinView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void OnGet();
  void OnNo();

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void Pay(int times);
};
