/*
 * Starting the component hands control to the main panel through PanelManager.
 */
#include "game/boot/Logo.h"

#include "game/ui/PanelManager.h"

void Logo::Start() {
  PanelManager::Instance().GoToPanel("MainPanel");
}
