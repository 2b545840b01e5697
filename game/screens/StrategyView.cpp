/*
 * Wires the back button to close the page through DoHideAnimation.
 */
#include "game/screens/StrategyView.h"

#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(StrategyView);

void StrategyView::OnInit() {
  UiBase::OnInit();
  Btn("btnBack").onClick.Add([this] { DoHideAnimation(); });
}
