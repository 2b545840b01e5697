/*
 * Draws a random pig part on each show and credits it only when the get button is pressed, then
 * moves on to the envelope window.
 */
#include "game/rewards/AcquireAnimView.h"

#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Random.h"

RG_UI_CLASS(AcquireAnimView);

void AcquireAnimView::OnInit() {
  UiBase::OnInit();
  Btn("btnGet").onClick.Add([this] { OnGet(); });
}

void AcquireAnimView::OnShown() {
  UiBase::OnShown();
  // Both ends drop: a part that never dropped would leave every pig unmergeable.
  n = platform::Random::Fresh().Range(1, kParts + 1);
  Ldr("loder1").SetUrl("ui://MainPanel/font" + std::to_string(n));
  Ldr("loder2").SetUrl("ui://MainPanel/anim" + std::to_string(n));
}

void AcquireAnimView::OnGet() {
  MyGameInfo::Instance().SetAnimNum(n);
  UiManager::Instance().ShowWind("HongBaoNewView");
  DoHideAnimation();
}
