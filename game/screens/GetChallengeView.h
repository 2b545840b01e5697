// GetChallengeView: the offer of the challenge just opened, shown by the win screen every
// fifth level. Entering from here is free. A level whose challenge number has no row (past
// the last challenge) offers nothing: the offer closes and the main screen shows.
#pragma once

#include <string>

#include "game/state/ChallengeLevelsConfig.h"
#include "game/ui/UiBase.h"

class GetChallengeView : public UiBase {
 public:
  // The row on offer, taken at each show; null when the number has no row.
  const ChallengeLevelsConfig* config = nullptr;

  std::string WinName() const override { return "GetChallengeView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // The challenge a finished normal level opens: level 5 won (currLevel 6) opens challenge 1.
  static int ChallengeNumber(int currLevel) { return (currLevel - 1) / 5; }

  void OnChallenge();

 protected:
  void OnInit() override;
  void OnShown() override;
};
