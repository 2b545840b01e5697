/*
 * Binds the confirm dialog's two buttons in OnInit and keeps no state between showings.
 */
#include "game/screens/ExitView.h"

#include "game/ui/UiClassRegistry.h"
#include "platform/engine/Application.h"

RG_UI_CLASS(ExitView);

void ExitView::OnInit() {
  UiBase::OnInit();
  Btn("btnYes").onClick.Add([] { engine::Application::Quit(); });
  Btn("btnNo").onClick.Add([this] { HideImmediately(); });
}
