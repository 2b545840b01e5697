// GameView: the overlay while a level is played: the level number, the cash balance and the
// withdraw hint, the day's dividend figures and four buttons (skip by video, home, dividend,
// withdraw), and on normal levels the play controls: replay, undo the last move, a hint. It shows a
// combo picture when one drop frees several ropes, locks its buttons while a handle glides to a
// tapped hole and, when the level is won or skipped, hands over to the award screens and closes
// itself. The hand-over marks the level as waiting to be advanced (MyGameInfo::levelAwaitsNext) for
// the screens that follow.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"

class MyGameManager;
class RopeHandleControl;

class GameView : public UiBase {
 public:
  static constexpr float kWinDelay = 1.0f;

  GameView() = default;
  ~GameView() override;

  std::string WinName() const override { return "GameView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  void SetButton(bool touchable);

 protected:
  // The board shows around its pieces and takes the taps there.
  bool CatchesEveryTap() const override { return false; }
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void OnSkip();
  void OnHome();
  void OnDividend();
  void OnTixian();
  void OnReplay();
  void OnUndo();
  void OnHint();
  void RefreshUndo();

  void OnMoving();
  void OnDown();
  void OnRopeHint(int count);
  void ShowWin();
  void Win();
  void Unsubscribe();

  MyGameManager* session_ = nullptr;
  RopeHandleControl* handles_ = nullptr;
};
