/*
 * Shows the count of each pig part and trades a full set for a pig. Refresh derives canCompound
 * from the stored counts, and OnCompound relies on it, so Refresh has to follow each change to the
 * counts while the window is open.
 */
#include "game/rewards/CompoundView.h"

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"

RG_UI_CLASS(CompoundView);

void CompoundView::OnInit() {
  UiBase::OnInit();
  Btn("btnBack").onClick.Add([this] { OnBack(); });
  Btn("btnGo").onClick.Add([this] { OnBack(); });
  Btn("btnCompound").onClick.Add([this] { OnCompound(); });
}

void CompoundView::OnShown() {
  UiBase::OnShown();
  Refresh();
}

void CompoundView::Refresh() {
  const MyGameInfo& info = MyGameInfo::Instance();
  // Assumes a full set until a part is missing: counts 2, 1, 0, 4, 1 end with false because of the
  // third.
  canCompound = true;
  for (int part = 1; part <= kParts; ++part) {
    const int count = info.GetAnimNum(part);
    const std::string n = std::to_string(part);
    Txt("txt" + n).SetText(std::to_string(count));
    // A part still missing shows grey, so the player sees at a glance what is left to find.
    Get("imgAnim" + n).SetGrayed(count <= 0);
    Get("imgName" + n).SetGrayed(count <= 0);
    if (count <= 0) canCompound = false;
  }
  uikit::Button& merge = Btn("btnCompound");
  merge.SetTouchable(canCompound);
  merge.SetGrayed(!canCompound);
}

void CompoundView::OnCompound() {
  if (!canCompound) return;
  MyGameInfo& info = MyGameInfo::Instance();
  for (int part = 1; part <= kParts; ++part)
    info.ReduceAnimNum(part);
  UiManager::Instance().ShowWind("AcquirePigView");
  // The counts have just dropped, so a part that ran out locks the button before another merge can
  // be asked for.
  Refresh();
  AdControl::Instance().SendClickEvent(AdIds::kMergePigs);
}

void CompoundView::OnBack() {
  UiManager::Instance().ShowWind("MainView");
  DoHideAnimation();
}
