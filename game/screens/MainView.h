// MainView: the home screen over the board between levels: the cash balance, the day's
// dividend figures, a ticker of other players' withdrawals, the entries of the reward features
// with their red dots, the red-envelope-rain button with its two-minute cooldown and the start
// button. On the very first level it hands over to the in-level screen as soon as it opens.
// While shown it also listens for level failures and the host's ad-closed notice.
//
// The balance text follows UpdataGolds from the first show on; the subscription is made once
// (not at every show), so handlers do not pile up over a long run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/ui/UiBase.h"
#include "platform/base/Random.h"
#include "platform/uikit/Geometry.h"

class MyGameInfo;
class MyGameManager;
class AndroidControl;
struct ChallengeLevelsConfig;

class MainView : public UiBase {
 public:
  static constexpr int kTickerRows = 6;
  static constexpr float kTickerStagger = 0.8f;
  static constexpr int kRainCooldownSeconds = 120;

  platform::Random random = platform::Random::Fresh();
  std::array<int, 3> lis{100, 150, 200};
  uikit::Vec2 pos;

  MainView() = default;
  ~MainView() override;

  std::string WinName() const override { return "MainView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override {
    return {"t0", "t1", "t2", "t3", "t4", "t5", "t6"};
  }

  // "恭喜ID:" N "成功提现" A "元", drawn from `random`.
  std::string TickerLine();
  // "mm:ss" of a whole number of seconds.
  static std::string CountdownText(int seconds);

 protected:
  // The board shows around its pieces and takes the taps there.
  bool CatchesEveryTap() const override { return false; }
  void OnInit() override;
  void OnShown() override;
  void DoHideAnimation() override;

 private:
  void OnStart();
  void OnSignIn();
  void OnTixian();
  void OnLucky();
  void OnPig();
  void OnHongbaoyu();
  void OnDividend();
  void OnSetting();
  // The entries below sit in a menu over the board's foot, closed while the board is played.
  void ShowMore(bool shown);
  // The shop and the challenge list open over the main screen (a bought challenge is played
  // under it); the treasure box takes the screen, as its hand-over to the win screen reopens it.
  void OnShop();
  void OnChallenge();
  void OnBox();
  // "第N关" above the start button; a step challenge shows its moves left there instead.
  void ShowCurrLevel();
  void OnChallengeLoaded(const ChallengeLevelsConfig& row);

  void UpdataGolds();
  void OnAdClose();
  void OnLevelFail();

  void StartTicker();
  void PlayPulse();
  void CheckRainCooldown();
  void SetRainAvailable(bool available);
  void Unsubscribe();

  // The record whose UpdataGolds this screen follows (a restarted record needs a new one).
  MyGameInfo* goldsSource_ = nullptr;
  AndroidControl* adCloseSource_ = nullptr;
  MyGameManager* failSource_ = nullptr;
};
