/*
 * Switches between panels that are created on first request and then kept in panelDict, which owns
 * them. GoToPanel blocks touches, finds or creates the target, lets the current panel leave and
 * then enters the target. CurrentScene and OldScenes hold plain pointers into panelDict.
 */
#include "game/ui/PanelManager.h"

#include "game/ui/MainPanel.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiError.h"
#include "platform/base/Log.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

// The game's one panel is registered beside its manager, which every program links.
RG_UI_CLASS(MainPanel);

void PanelManager::GoToPanel(const std::string& panelName, std::any param) {
  uikit::Root& root = uikit::Root::Main();
  root.SetTouchable(false);
  PanelBase* panel = GetPanel(panelName);
  if (panel == nullptr) {
    // CreatePanel throws rather than returning null, so a failed creation leaves panelDict and
    // CurrentScene as they were.
    std::unique_ptr<PanelBase> created = CreatePanel(panelName);
    created->PanelName = panelName;
    panel = created.get();
    panelDict[panelName] = std::move(created);
  }
  if (CurrentScene != nullptr) {
    if (panelName == CurrentScene->PackageName()) {
      platform::Log::Error("当前场景和要到的目标场景重复" + panelName);
      // Enter normally gives touches back; this path skips it and must do so itself.
      root.SetTouchable(true);
      return;
    }
    CurrentScene->Leave();
    OldScenes.push_back(CurrentScene);
  }
  CurrentScene = panel;
  CurrentScene->Enter();
  // Stored after Enter, so Enter itself still sees the earlier payload.
  if (param.has_value()) CurrentScene->PanelData = std::move(param);
}

PanelBase* PanelManager::GetPanel(const std::string& panelName) const {
  auto it = panelDict.find(panelName);
  return it == panelDict.end() ? nullptr : it->second.get();
}

std::unique_ptr<PanelBase> PanelManager::CreatePanel(const std::string& panelName) {
  std::unique_ptr<PanelBase> panel = UiClassRegistry::MakePanel(panelName);
  if (!panel) throw UiError("不存在" + panelName + "页面");
  return panel;
}

void PanelManager::OnInit() {
  for (const std::string& name : packges)
    uikit::Packages::Load("FGUI/" + name);
}

void PanelManager::OnDestroy() {
  for (auto& [name, panel] : panelDict)
    panel->OnDestroy();
}
