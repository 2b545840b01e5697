/*
 * Pays for a finished level and decides where the player goes next. OnShown reads the reward, runs
 * the box bar and brings in the two buttons; OnNo pays it once, OnThree pays it threefold after a
 * video, and both end in Leave. The level counter has already moved on by then, so the finished
 * level is currLevel minus 1.
 */
#include "game/screens/WinView.h"

#include "game/host/AdControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(WinView);

void WinView::OnInit() {
  UiBase::OnInit();
  Btn("btnNo").onClick.Add([this] { OnNo(); });
  Btn("btnThree").onClick.Add([this] { OnThree(); });
}

void WinView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  const LevelsConfig* row = MyGameManager::Instance().levelConfig;
  // Without a level row the reward is 0 and the screen still works.
  golds = row != nullptr ? row->newresult : 0;

  uikit::Button& plain = Btn("btnNo");
  uikit::Button& three = Btn("btnThree");
  plain.SetVisible(false);
  Txt("txtGet").SetText(std::to_string(golds));
  Txt("txtThree").SetText(std::to_string(golds * 3));
  // Stays locked until the bar has filled, so the tripling video cannot start before the box check
  // in the bar's completion has run.
  three.SetTouchable(false);

  Bar("boxProsgress")
      .TweenValue(static_cast<float>(info.BoxProgress()), kBarSeconds)
      .OnComplete([this] {
        Btn("btnThree").SetTouchable(true);
        MyGameInfo& record = MyGameInfo::Instance();
        // The record is reset before the gift screen opens, so the same full box does not open it
        // again at the next show.
        if (record.BoxProgress() >= 100) {
          record.BoxProgress(0);
          UiManager::Instance().ShowWind("GiftView");
          Bar("boxProsgress").SetValue(0);
          AdControl::Instance().HideMessageAd();
        }
      });

  // A show while the previous one's animations still run starts them over.
  tween::KillByTarget(&three);
  tween::KillByTarget(&plain);
  uikit::TweenScale(three, {1.2f, 1.2f}, 2.0f).SetEase(tween::Ease::Linear).OnComplete([this] {
    uikit::TweenScale(Btn("btnThree"), {1.0f, 1.0f}, 2.0f).SetEase(tween::Ease::Linear);
  });
  // The button is hidden while the fade runs, so the fade acts as a three-second wait before
  // declining becomes possible.
  uikit::TweenFade(plain, 1.0f, kPlainDelay).OnComplete([this] { Btn("btnNo").SetVisible(true); });

  AdControl::Instance().ShowMessageAd(AdIds::kMessageAd, 0, 0);
  AdControl::Instance().HideBanner();
}

void WinView::OnNo() {
  MyGameInfo& info = MyGameInfo::Instance();
  if (MyGameManager::Instance().HaveWinIntAd(info.currLevel() - 1))
    AdControl::Instance().ShowIntAd(AdIds::kLevelWin);
  // Paid whether or not an ad was requested above, and without waiting for it.
  info.Golds(info.Golds() + static_cast<float>(golds));
  Leave();
}

void WinView::OnThree() {
  const auto life = Life();
  AdControl::Instance().ShowRwAd(AdIds::kGoldVideo, [this, life] {
    if (life.expired()) return;
    MyGameInfo& info = MyGameInfo::Instance();
    info.Golds(info.Golds() + static_cast<float>(golds * 3));
    Leave();
  });
}

void WinView::Leave() {
  MyGameInfo& info = MyGameInfo::Instance();
  // With currLevel at 11 the finished level is 10, so challenge 2 is looked up and offered if its
  // state is 2. With currLevel at 8 the finished level is 7, and the way leads home.
  const int finished = info.currLevel() - 1;
  if (finished % 5 == 0 && info.GetChallengeLevelState(finished / 5) == 2) {
    UiManager::Instance().ShowWind("GetChallengeView");
  } else {
    // A fifth level whose challenge is not on offer goes home like any other, so the won
    // board is never left behind with no screen over it.
    MyGameManager::Instance().ReStart();
    UiManager::Instance().ShowWind("MainView");
  }
  HideImmediately();
  AdControl::Instance().HideMessageAd();
}
