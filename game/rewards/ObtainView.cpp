/*
 * Shows one award and pays it out on leaving. OnShown copies the amount from MyGameInfo into
 * golds, OnDouble may double that copy, and Refesh redraws the texts from it. The balance changes
 * only in Credit, which both OnGet and OnClose call before they open the next screen, so until
 * then the balance shown is a preview.
 */
#include "game/rewards/ObtainView.h"

#include "game/account/WeChatContral.h"
#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"

RG_UI_CLASS(ObtainView);

void ObtainView::OnInit() {
  UiBase::OnInit();
  Btn("btnClose").onClick.Add([this] { OnClose(); });
  Btn("btnDouble").onClick.Add([this] { OnDouble(); });
  Btn("btnGet").onClick.Add([this] { OnGet(); });
}

void ObtainView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  // On the first level the take button replaces the doubling offer.
  const bool first = info.currLevel() == 1;
  Btn("btnDouble").SetVisible(!first);
  Btn("btnGet").SetVisible(first);
  golds = info.currHongbao;
  // A one-time flag: it overrides the button choice made above for this showing and is cleared at
  // once, so the next award is shown normally.
  if (info.isFengHong) {
    Txt("txtFenh").SetVisible(true);
    Btn("btnDouble").SetVisible(false);
    Btn("btnGet").SetVisible(true);
    info.isFengHong = false;
  } else {
    Txt("txtFenh").SetVisible(false);
  }
  Refesh();
  // The glow around the envelope runs for as long as the screen shows.
  Tion("t0").Play(-1, 0.0f);
}

void ObtainView::OnHide() {
  UiBase::OnHide();
  uikit::Transition& glow = Tion("t0");
  if (glow.IsPlaying()) glow.Stop();
  isDouble = false;
  AdControl::Instance().HideMessageAd();
}

void ObtainView::Refesh() {
  const float balance = MyGameInfo::Instance().Golds() + golds;
  const bool big = golds >= kBigAward;
  Get("groupBig").SetVisible(big);
  Get("groupMin").SetVisible(!big);
  Txt(big ? "txtHaveGold" : "txtHaveGold2").SetText(platform::FormatTwoDecimals(balance) + "元");
  Txt(big ? "txtGet" : "txtGet2").SetText("获得" + platform::FormatTwoDecimals(golds) + "元已存入");
  // Negative once the balance passes the target, as the game always showed it.
  Txt("n5").SetText("还差" + platform::FormatTwoDecimals(kWithdrawTarget - balance) + "元可提现");
}

void ObtainView::OnDouble() {
  const char* placement = AdIds::DoubleVideoOfKind(MyGameInfo::Instance().currHongbaoType);
  // An award kind without a doubling video does nothing here.
  if (placement == nullptr) return;
  AdControl::Instance().ShowRwAd(placement, [this, life = Life()] {
    if (life.expired()) return;
    // Doubling can change the group: 0.37 becomes 0.74, which passes kBigAward, so Refesh has to
    // choose again. Swapping the buttons keeps the offer to one doubling per showing.
    golds *= 2.0f;
    Btn("btnDouble").SetVisible(false);
    Btn("btnGet").SetVisible(true);
    Refesh();
    isDouble = true;
  });
}

void ObtainView::PushAward(int level) {
  WeChatContral::Instance().PushCoins(WeChatContral::YuanToCoins(golds), level);
}

int ObtainView::Credit() {
  MyGameInfo& info = MyGameInfo::Instance();
  // Read before paying, since paying a won level can move the player on.
  const int level = info.playerLevel();
  if (info.levelAwaitsNext && !info.levelAdvanced) {
    // The won level is passed the moment its award is paid, in the same save transaction.
    info.PayLevelAward(golds);
    // Marks the won level as paid for, so a further award while the flag stands goes through the
    // plain balance branch.
    info.levelAdvanced = true;
  } else {
    info.Golds(info.Golds() + golds);
  }
  return level;
}

void ObtainView::OnGet() {
  MyGameInfo& info = MyGameInfo::Instance();
  PushAward(Credit());
  // A wheel award taken here is over too: the next award must not go back to the wheel.
  info.isPan = false;
  UiManager::Instance().ShowWind("WithdrawView");
  DoHideAnimation();
}

void ObtainView::OnClose() {
  MyGameInfo& info = MyGameInfo::Instance();
  // Has to come before the branch below, which reads levelAdvanced, a flag Credit may just have
  // set.
  const int level = Credit();
  if (info.isPan) {
    info.isPan = false;
    UiManager::Instance().ShowWind("ZhuanpanView");
  } else if (!UiManager::Instance().IsOpenWindow("MainView")) {
    if (info.levelAdvanced)
      MyGameManager::Instance().ReStart();
    else
      MyGameManager::Instance().NextLevel();
  }
  PushAward(level);
  // Kind 3 is the sign-in award. isDouble must be read before the view hides, because OnHide
  // clears it.
  if (!isDouble && info.currHongbaoType == 3) AdControl::Instance().ShowIntAd(AdIds::kDaily);
  DoHideAnimation();
}
