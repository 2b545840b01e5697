// GiftView: one rope or pin skin the player lacks, drawn at random, offered for a video.
// Taking it unlocks and wears it; declining or taking both close the screen and put the
// message ad up in place of the banner. A player owning every rope and pin never sees it.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class GiftView : public UiBase {
 public:
  static constexpr int kRopes = 5;
  static constexpr int kPins = 6;
  static constexpr float kDeclineDelay = 3.0f;

  // The offered item's index, and whether it is a rope skin (else a pin skin).
  int id = 0;
  bool isSkin = false;

  std::string WinName() const override { return "GiftView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // A code of a missing item: 10 x rope index or 100 x pin index; 0 when nothing is missing.
  static int DrawGift();

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void OnGet();
  void OnGoOn();
  void CloseWithMessageAd();
};
