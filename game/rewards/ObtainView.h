// ObtainView: the award screen every red envelope ends in (level envelope, rain, sign-in,
// lucky wheel, dividend payout). It shows the amount handed over in MyGameInfo::currHongbao,
// offers to double it by the source's rewarded video, credits it to the cash balance, pushes
// it to the WeChat account and sends the player on: the take button to the withdraw screen,
// the close button back to the wheel or on to the next level.
//
// Leaving it either way ends a wheel hand-over (isPan), so the next award goes its own way.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"

class ObtainView : public UiBase {
 public:
  // Awards of this much and more use the big group.
  static constexpr float kBigAward = 0.5f;
  static constexpr float kWithdrawTarget = 100.0f;

  float golds = 0.0f;
  bool isDouble = false;

  std::string WinName() const override { return "ObtainView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  void Refesh();
  void OnDouble();
  void OnGet();
  void OnClose();

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  // The award into the balance (with the level advance when it pays a won level); answers the
  // player's level before the credit, which the account push reports.
  int Credit();
  void PushAward(int level);
};
