// AcquirePigView: the pig award, opened by a merge and by the wheel's pig sectors. Every show
// is one pig earned (the player's count, the day's and the total rise, and the ranking logs
// it), so it must be opened exactly once per pig. Its button leads to the dividend screen.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"

class AcquirePigView : public UiBase {
 public:
  // Spins of the wheel until its next forced pig.
  static constexpr int kPigTimes = 15;

  std::string WinName() const override { return "AcquirePigView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  void OnGoTo();

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;
};
