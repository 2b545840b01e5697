/*
 * Draws the sign-in calendar and turns a signature into an award. OnShown loads the signed days,
 * works out how many days are reached and redraws the list; drawing also collects the signable
 * days in canSiginID for the get button. A tap on a day goes through SignDay and the button
 * through OnGet, and both use Sign, which leaves the award in MyGameInfo for ObtainView. New
 * signatures stay in siginList until OnHide stores them.
 */
#include "game/rewards/SignInView.h"

#include <algorithm>
#include <cmath>

#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/store/SaveFile.h"

RG_UI_CLASS(SignInView);

int SignInView::DaysReached(platform::DateTime firstLogin, platform::DateTime today) {
  // A record without a first start would otherwise open every day at once.
  if (firstLogin == platform::DateTime::MinValue()) return 1;
  // With a first start on Monday at 20:00, Tuesday 19:00 is 0.96 days and still day 1, while
  // Tuesday 20:00 is day 2. A clock set back before the first start rounds down to 0 or less, so
  // no day is open.
  return static_cast<int>(std::floor((today - firstLogin).TotalDays())) + 1;
}

void SignInView::OnInit() {
  UiBase::OnInit();
  Btn("btnGet").onClick.Add([this] { OnGet(); });
  Btn("btnClose").onClick.Add([this] { OnClose(); });
  list = &Lst("list");
  list->itemRenderer = [this](int i, uikit::Object& item) { DrawDay(i, item); };
  list->onClickItem.Add([this](uikit::EventContext& ctx) {
    if (ctx.item != nullptr) SignDay(list->GetChildIndex(*ctx.item));
  });
}

void SignInView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  canSiginID.clear();
  // A player who never signed has no stored list and starts with an empty one.
  siginList =
      store::SaveFile::Default().Objects().GetIntList(kSignInListKey).value_or(std::vector<int>{});
  signDays = DaysReached(info.FirstLoginData(), info.today);

  uikit::Button& get = Btn("btnGet");
  const bool open = static_cast<int>(siginList.size()) < signDays;
  get.SetTouchable(open);
  get.SetGrayed(!open);
  info.canSigin(open ? 0 : 1);
  // Comes last because DrawDay reads siginList and signDays and appends to canSiginID, which was
  // emptied above.
  list->SetNumItems(kDays);
}

void SignInView::OnHide() {
  UiBase::OnHide();
  store::SaveFile::Default().Objects().SetIntList(kSignInListKey, siginList);
}

bool SignInView::IsSigned(int i) const {
  return std::find(siginList.begin(), siginList.end(), i) != siginList.end();
}

// With signDays at 3, index 2 is the last day that can be marked as signable. Missing child
// pictures are skipped, but an item that is not a component throws.
void SignInView::DrawDay(int i, uikit::Object& item) {
  auto& day = dynamic_cast<uikit::Component&>(item);
  if (auto* text = day.GetChildAs<uikit::TextField>("txtDay"))
    text->SetText("第" + std::to_string(i + 1) + "天");
  const bool done = IsSigned(i);
  const bool now = i + 1 <= signDays && !done;
  if (uikit::Object* mask = day.GetChild("imgMask")) mask->SetVisible(done);
  if (uikit::Object* today = day.GetChild("imgToday")) today->SetVisible(now);
  if (now) canSiginID.push_back(i);
}

// Checks nothing itself: callers must pass a reached, unsigned day and open the award screen
// afterwards, since that screen reads the values set here.
void SignInView::Sign(int i) {
  MyGameInfo& info = MyGameInfo::Instance();
  siginList.push_back(i);
  info.SignNum(info.SignNum() + 1);
  info.SignData(info.today);
  info.currHongbao = info.GetHongbaoHalf();
  info.currHongbaoType = 3;
}

void SignInView::SignDay(int i) {
  // Also stops a second tap on the same day while the view is still hiding, as the first tap has
  // already put it in siginList.
  if (i < 0 || i >= signDays || IsSigned(i)) return;
  Sign(i);
  UiManager::Instance().ShowWind("ObtainView");
  DoHideAnimation();
}

void SignInView::OnGet() {
  // Sign does not take the day out of canSiginID, so a second press would sign the same day again.
  Btn("btnGet").SetTouchable(false);
  if (!canSiginID.empty()) {
    // Drawn in day order: the earliest signable day.
    Sign(canSiginID.front());
    UiManager::Instance().ShowWind("ObtainView");
  } else {
    UiManager::Instance().ShowWind("MainView");
  }
  DoHideAnimation();
}

void SignInView::OnClose() {
  UiManager& ui = UiManager::Instance();
  // Shown afresh, so its red dots are worked out again.
  if (ui.IsOpenWindow("MainView")) ui.CloseWind("MainView");
  ui.ShowWind("MainView");
  DoHideAnimation();
}
