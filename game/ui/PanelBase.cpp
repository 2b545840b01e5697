/*
 * Loads a panel's packages before showing its first window, whose content is built from them, and
 * drops them again on exit.
 */
#include "game/ui/PanelBase.h"

#include <filesystem>

#include "game/ui/UiManager.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

void PanelBase::Enter() {
  for (const std::string& path : AssetsGroup()) {
    if (!path.empty()) uikit::Packages::Load(path);
  }
  UiManager::Instance().ShowWind(FirstWinName());
  uikit::Root::Main().SetTouchable(true);
}

void PanelBase::Leave() {
  if (!IsUnLoad()) return;
  for (const std::string& path : AssetsGroup()) {
    // Packages are removed by name, not by path: "FGUI/MainPanel" becomes "MainPanel".
    if (!path.empty()) uikit::Packages::Remove(std::filesystem::path(path).filename().string());
  }
}

void PanelBase::SetData(std::any data) {
  if (data.has_value()) PanelData = std::move(data);
}
