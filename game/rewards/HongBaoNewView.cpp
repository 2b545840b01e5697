/*
 * Offers the envelope after a won level. Opening it sets the amount in MyGameInfo and hands over
 * to ObtainView, at once on level 1 and after a rewarded ad later; closing it skips the reward and
 * starts the next level.
 */
#include "game/rewards/HongBaoNewView.h"

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/audio/AudioPlayer.h"

RG_UI_CLASS(HongBaoNewView);

void HongBaoNewView::OnInit() {
  UiBase::OnInit();
  Btn("btnOpen").onClick.Add([this] { OnOpen(); });
  Btn("btnClose").onClick.Add([this] { OnClose(); });
}

void HongBaoNewView::OnShown() {
  UiBase::OnShown();
  // Level 1 has no close button, so its envelope can only be opened.
  const bool first = MyGameInfo::Instance().currLevel() == 1;
  Get("imgNew").SetVisible(first);
  Get("imgLevel").SetVisible(!first);
  Btn("btnClose").SetVisible(!first);
  audio::Player().PlaySound("hongbao");
}

void HongBaoNewView::OnOpen() {
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.currLevel() == 1) {
    // The first envelope is free and keeps the source kind it had.
    info.currHongbao = kFirstLevelHongbao;
    HandOver();
    return;
  }
  // The window may be gone by the time the host answers (a test or a restart drops it).
  AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [this, life = Life()] {
    if (life.expired()) return;
    MyGameInfo& current = MyGameInfo::Instance();
    // The amount is fetched only once the ad has answered, so an ad that never calls back changes
    // nothing.
    current.currHongbao = current.GetHongbao();
    current.currHongbaoType = 1;
    HandOver();
  });
}

void HongBaoNewView::HandOver() {
  UiManager::Instance().ShowWind("ObtainView");
  DoHideAnimation();
}

void HongBaoNewView::OnClose() {
  MyGameManager& session = MyGameManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  // Asks about the level just won, so it has to run before AdvanceLevel; ReStart follows once the
  // level has moved on.
  if (session.HaveWinIntAd(info.currLevel())) AdControl::Instance().ShowIntAd(AdIds::kLevelWin);
  info.AdvanceLevel();
  session.ReStart();
  DoHideAnimation();
}
