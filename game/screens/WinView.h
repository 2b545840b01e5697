// WinView: the level result of the treasure-box flow. It pays the level's gold reward, offers
// three times the reward for a video, fills the treasure-box bar (opening the gift screen when
// it is full) and, on leaving, goes home with the level restarted or, after every fifth level
// whose challenge is on offer, to the challenge offer.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class WinView : public UiBase {
 public:
  static constexpr float kBarSeconds = 1.0f;
  static constexpr float kPlainDelay = 3.0f;

  // The reward of the current level, taken at each show.
  int golds = 0;

  std::string WinName() const override { return "WinView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void OnNo();
  void OnThree();
  void Leave();
};
