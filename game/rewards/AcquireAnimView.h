// AcquireAnimView: the pig-piece award after a won level whose row is due a piece. Each show
// draws one of the five pig parts; its get button adds that piece to the player and leads on
// to the level's red envelope.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class AcquireAnimView : public UiBase {
 public:
  static constexpr int kParts = 5;

  // The part this showing gives, 1 to kParts.
  int n = 1;

  std::string WinName() const override { return "AcquireAnimView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void OnGet();

 protected:
  void OnInit() override;
  void OnShown() override;
};
