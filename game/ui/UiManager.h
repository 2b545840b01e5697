// UiManager: the window registry. ShowWind creates a window by its class name on the first
// request, registers it under its WinName and shows it; later requests reuse it (a showing
// window is only brought to the top). Windows are never destroyed during a run. Creating it
// sets the UI root's content scale from the design resolution of UiConfig.
// Failures carry the game's messages: "不存在<name>页面" for a class that is no window,
// "该页面不存在！" for closing a name never shown; an unknown class is TypeNotFoundError.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/Singleton.h"
#include "game/ui/UiBase.h"

class UiManager : public Util::Singleton<UiManager> {
 public:
  UiManager() = default;
  ~UiManager() override;

  // Every window created so far, in creation order.
  std::vector<std::pair<std::string, std::unique_ptr<UiBase>>> _uIArray;

  void ShowWind(const std::string& winName);
  // Not registered here.
  std::unique_ptr<UiBase> CreateWindow(const std::string& uiName);
  UiBase* GetWindow(const std::string& uiName) const;
  template <typename T>
  T* GetWindowAs(const std::string& uiName) const {
    return dynamic_cast<T*>(GetWindow(uiName));
  }
  bool IsOpenWindow(const std::string& uiName) const;
  void CloseWind(const std::string& winName);
  std::vector<std::string> GetAllOpenWindows() const;
  void DeleteAllWindows() {}

 protected:
  friend class Util::Singleton<UiManager>;
  void Init() override;
};
