/*
 * Wires the notice's one button to close it at once.
 */
#include "game/screens/NoADView.h"

#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(NoADView);

void NoADView::OnInit() {
  UiBase::OnInit();
  Btn("btnSure").onClick.Add([this] { HideImmediately(); });
}
