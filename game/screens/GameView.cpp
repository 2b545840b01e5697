/*
 * Connects the play screen's buttons and labels to the running session. OnShown fills the labels,
 * picks the buttons that fit the level and subscribes to the session and its handle controller;
 * OnHide and the destructor undo that through Unsubscribe. While a level runs, OnMoving locks the
 * buttons and OnDown frees them. A win arrives through ShowWin and its delay, a skip straight from
 * the video, and both meet in Win, which opens the next window and hides this one.
 */
#include "game/screens/GameView.h"

#include <memory>

#include "game/account/WeChatContral.h"
#include "game/host/AdControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/screens/ScreenText.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"
#include "platform/tween/TweenEngine.h"

RG_UI_CLASS(GameView);

// Covers a view destroyed while still subscribed; after OnHide both pointers are null and this
// does nothing.
GameView::~GameView() {
  Unsubscribe();
}

void GameView::OnInit() {
  UiBase::OnInit();
  Btn("btnSkip").onClick.Add([this] { OnSkip(); });
  Btn("btnHome").onClick.Add([this] { OnHome(); });
  Btn("btnDividend").onClick.Add([this] { OnDividend(); });
  Btn("btnTixian").onClick.Add([this] { OnTixian(); });
  Btn("btnReplay").onClick.Add([this] { OnReplay(); });
  Btn("btnUndo").onClick.Add([this] { OnUndo(); });
  Btn("btnHint").onClick.Add([this] { OnHint(); });
}

void GameView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& session = MyGameManager::Instance();
  // A level is being played: nothing waits to be advanced.
  info.levelAwaitsNext = false;
  info.levelAdvanced = false;
  const bool firstLevel = info.currLevel() == 1;

  Get("groupNewHint").SetVisible(firstLevel);
  // The hand on the board shows the way; the flat finger would point beside it.
  Get("n32").SetVisible(false);
  Get("hint").SetVisible(false);
  if (session.levelConfig != nullptr)
    Txt("txtLevel").SetText(std::to_string(session.levelConfig->havePig + 1));
  Txt("txtlevel").SetText("关卡:" + std::to_string(info.playerLevel()));
  Txt("txtFenhong").SetText(screens::Part(platform::FormatGeneral(info.dayEarnings()), 0, 3));
  Txt("txtFenhong2").SetText(screens::Part(platform::FormatTwoDecimals(info.dayEarnings()), 4, 2));

  // A second showing without a hide between would otherwise add every handler twice, and one win
  // would be handled twice.
  Unsubscribe();
  session_ = &session;
  session.OnWin.Add(this, &GameView::ShowWin);
  session.OnRopeHint.Add(this, &GameView::OnRopeHint);
  handles_ = session.handleControl;
  if (handles_ != nullptr) {
    handles_->OnMoving.Add(this, &GameView::OnMoving);
    handles_->OnDown.Add(this, &GameView::OnDown);
  }

  for (const char* name : {"btnSkip", "btnHome", "btnDividend"})
    Get(name).SetVisible(!firstLevel);
  // The play controls are for normal levels past the tutorial.
  for (const char* name : {"btnReplay", "btnUndo", "btnHint"})
    Get(name).SetVisible(!firstLevel && !session.isChallengeLevel);
  // Lifts the lock that ShowWin leaves on when a won level closes this view.
  if (!firstLevel) SetButton(true);
  RefreshUndo();

  // The level equal to taskLevel still has to be finished: with taskLevel 5, level 3 shows 3 to
  // go, level 5 shows 1, and from level 6 on the withdraw texts appear.
  if (info.taskLevel < info.playerLevel()) {
    Txt("txttixian")
        .SetText(info.GetWithdrawHistory("1") == 1 ? "完成提现条件后可提现!" : "有0.3元可提现！");
  } else {
    Txt("txttixian")
        .SetText(std::to_string(info.taskLevel - info.playerLevel() + 1) + "关后可提现!");
  }
  Txt("btnTixian.txtGold").SetText(screens::Money(info.Golds()));
}

void GameView::OnHide() {
  UiBase::OnHide();
  Unsubscribe();
}

// The stored pointers may be stale, so they are compared with the live session and its current
// controller before they are used. Setting them to null at the end makes a repeated call harmless.
void GameView::Unsubscribe() {
  if (session_ != nullptr && MyGameManager::HasInstance() &&
      &MyGameManager::Instance() == session_) {
    session_->OnWin.RemoveOwner(this);
    session_->OnRopeHint.RemoveOwner(this);
    // The controller belongs to the scene; once the session forgot it, it may be gone.
    if (handles_ != nullptr && session_->handleControl == handles_) {
      handles_->OnMoving.RemoveOwner(this);
      handles_->OnDown.RemoveOwner(this);
    }
  }
  session_ = nullptr;
  handles_ = nullptr;
}

void GameView::SetButton(bool touchable) {
  for (const char* name :
       {"btnSkip", "btnHome", "btnDividend", "btnTixian", "btnReplay", "btnUndo", "btnHint"})
    Get(name).SetTouchable(touchable);
}

// Calls Win directly, so a skipped level has neither ShowWin's delay nor its level-won event.
void GameView::OnSkip() {
  const auto life = Life();
  AdControl::Instance().ShowRwAd(AdIds::kJumpVideo, [this, life] {
    if (life.expired()) return;
    Win();
    AdControl::Instance().SendEvent(AdIds::kSkip,
                                    std::to_string(MyGameInfo::Instance().currLevel()));
  });
}

void GameView::OnHome() {
  AdControl::Instance().ShowIntAd(AdIds::kReturnHome);
  UiManager::Instance().ShowWind("MainView");
  MyGameManager::Instance().ReStart();
  DoHideAnimation();
}

void GameView::OnDividend() {
  UiManager::Instance().ShowWind("DividendView");
}

void GameView::OnTixian() {
  UiManager::Instance().ShowWind("WithdrawView");
  AdControl::Instance().SendClickEvent(AdIds::kWithdrawButton);
}

void GameView::OnMoving() {
  SetButton(false);
}

// A landed handle may have changed what can be taken back, so the undo button is brought up to
// date along with the unlock.
void GameView::OnDown() {
  SetButton(true);
  RefreshUndo();
}

void GameView::RefreshUndo() {
  // Greyed while there is no move to take back (none yet, or a rope has left since).
  const bool can = MyGameManager::HasInstance() && MyGameManager::Instance().CanUndo();
  Get("btnUndo").SetGrayed(!can);
}

// Does nothing while a handle is still moving, so the board is not reset in the middle of a glide.
void GameView::OnReplay() {
  MyGameManager& session = MyGameManager::Instance();
  if (session.isChallengeLevel || !session.handleControl || session.handleControl->isMoving) return;
  session.Replay();
  RefreshUndo();
}

// When nothing was taken back the buttons stay as they are. Otherwise they are locked until
// OnDown, which also works out the undo button's grey state again.
void GameView::OnUndo() {
  if (!MyGameManager::Instance().Undo()) return;
  SetButton(false);
  Get("btnUndo").SetGrayed(true);
}

void GameView::OnHint() {
  UiManager::Instance().ShowWind("NewHintView");
}

void GameView::OnRopeHint(int count) {
  Get("hint").SetVisible(true);
  Ldr("hint.n0").SetUrl("ui://MainPanel/face_" + std::to_string(count));
  Ldr("hint.n2").SetUrl("ui://MainPanel/hit_" + std::to_string(count));
  uikit::Transition& t = Tion("t0");
  // A second combo during the first picture restarts t0, so the new picture gets its full time.
  if (t.IsPlaying()) t.Stop();
  t.Play([this] { Get("hint").SetVisible(false); });
}

// The buttons are locked first so that no press on skip, home or replay can cut in during the
// delay. The counter only measures kWinDelay, and the link to Life() ties the wait to this view.
void GameView::ShowWin() {
  AdControl::Instance().SendEvent(AdIds::kLevelWinEvent,
                                  std::to_string(MyGameInfo::Instance().currLevel()));
  SetButton(false);
  auto counter = std::make_shared<float>(0.0f);
  tween::To<float>([counter] { return *counter; }, [counter](float v) { *counter = v; }, 1.0f,
                   kWinDelay)
      .SetLink(Life())
      .OnComplete([this] { Win(); });
}

void GameView::Win() {
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& session = MyGameManager::Instance();
  // Set before the next window opens, so that window can already read it.
  info.levelAwaitsNext = true;
  // A build without the pig award goes straight to the envelope its collect button leads to,
  // rather than stopping the hand-over with the level won and nothing on top.
  const bool pigPiece = session.levelConfig != nullptr && session.levelConfig->havePig == 0 &&
                        UiClassRegistry::Has("AcquireAnimView");
  UiManager::Instance().ShowWind(pigPiece ? "AcquireAnimView" : "HongBaoNewView");
  // Win does not advance the level itself, so the next number is passed: after level 7 it sends 8.
  WeChatContral::Instance().PushCoins(0, info.playerLevel() + 1);
  DoHideAnimation();
}
