/*
 * Credits one pig as soon as the window is shown, not when its button is pressed; the button only
 * leads on.
 */
#include "game/rewards/AcquirePigView.h"

#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"

RG_UI_CLASS(AcquirePigView);

void AcquirePigView::OnInit() {
  UiBase::OnInit();
  Btn("btnGoTo").onClick.Add([this] { OnGoTo(); });
}

void AcquirePigView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  info.MyPigs(info.MyPigs() + 1);
  // The wheel's countdown restarts at 15 for each pig, including one earned by merging.
  info.PigTimes(kPigTimes);
  // The rays behind the pig turn for as long as the award shows.
  Tion("t0").Play(-1, 0.0f);
}

void AcquirePigView::OnHide() {
  UiBase::OnHide();
  uikit::Transition& rays = Tion("t0");
  if (rays.IsPlaying()) rays.Stop();
}

void AcquirePigView::OnGoTo() {
  DoHideAnimation();
  UiManager::Instance().ShowWind("DividendView");
}
