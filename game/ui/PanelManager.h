// PanelManager: switches panels by class name. While switching the whole UI ignores touches;
// entering the new panel makes it touchable again. A request for the panel already current
// logs "当前场景和要到的目标场景重复<name>" and changes nothing else. Creating a name that
// is no panel fails with "不存在<name>页面"; an unknown class is TypeNotFoundError (the UI
// then stays untouchable, as the failure stops the switch).
#pragma once

#include <any>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/ui/PanelBase.h"

class PanelManager : public Util::Singleton<PanelManager> {
 public:
  PanelManager() = default;

  std::map<std::string, std::unique_ptr<PanelBase>> panelDict;
  PanelBase* CurrentScene = nullptr;
  std::deque<PanelBase*> OldScenes;
  std::vector<std::string> packges{"MainPanel", "LevelPanel", "LuckyPanel", "ShopPanel"};

  void GoToPanel(const std::string& panelName, std::any param = {});
  PanelBase* GetPanel(const std::string& panelName) const;
  std::unique_ptr<PanelBase> CreatePanel(const std::string& panelName);
  void OnInit();
  void OnDestroy();
};
