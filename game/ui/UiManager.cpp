/*
 * Creates windows on first request, keeps them in _uIArray and shows, hides or lists them by name.
 * ShowWind is the way in: it reuses a registered window or makes one through UiClassRegistry.
 * Hiding leaves the window registered, so being in the list does not mean being open.
 */
#include "game/ui/UiManager.h"

#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiConfig.h"
#include "platform/uikit/Root.h"

UiManager::~UiManager() {
  // Newest first, so a window's OnDestroy still finds the ones made before it.
  for (auto it = _uIArray.rbegin(); it != _uIArray.rend(); ++it)
    it->second->Dispose();
}

void UiManager::Init() {
  const UiConfig& config = UiConfig::Instance();
  uikit::Root::Main().SetContentScaleFactor(config.DefaultResolutionX, config.DefaultResolutionY);
}

void UiManager::ShowWind(const std::string& winName) {
  UiBase* window = GetWindow(winName);
  if (window == nullptr) {
    std::unique_ptr<UiBase> created = CreateWindow(winName);
    window = created.get();
    // Registered before Show, so code that runs while it opens can already find it. Later calls
    // search by WinName, so that must equal the class name for the window to be reused.
    _uIArray.emplace_back(window->WinName(), std::move(created));
  }
  window->Show();
}

std::unique_ptr<UiBase> UiManager::CreateWindow(const std::string& uiName) {
  std::unique_ptr<UiBase> window = UiClassRegistry::MakeWindow(uiName);
  if (!window) throw UiError("不存在" + uiName + "页面");
  return window;
}

UiBase* UiManager::GetWindow(const std::string& uiName) const {
  for (const auto& [name, window] : _uIArray) {
    if (name == uiName) return window.get();
  }
  return nullptr;
}

bool UiManager::IsOpenWindow(const std::string& uiName) const {
  const UiBase* window = GetWindow(uiName);
  return window != nullptr && window->IsShowing();
}

void UiManager::CloseWind(const std::string& winName) {
  UiBase* window = GetWindow(winName);
  if (window == nullptr) throw UiError("该页面不存在！");
  window->Hide();
}

std::vector<std::string> UiManager::GetAllOpenWindows() const {
  std::vector<std::string> open;
  for (const auto& [name, window] : _uIArray) {
    if (window->IsShowing()) open.push_back(name);
  }
  return open;
}
