/*
 * Gathers start-up problems in two passes, first the config tables, then each registered window
 * against its UI package. Exceptions become lines of text, so a failure in one pass or package
 * does not hide the others.
 */
#include "game/ui/ContentCheck.h"

#include <exception>
#include <memory>
#include <set>

#include "game/state/ConfigTables.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiBase.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/uikit/Package.h"

namespace ContentCheck {

std::vector<std::string> Problems(const std::filesystem::path& tablesDirectory) {
  std::vector<std::string> problems;
  try {
    ConfigTables tables(tablesDirectory);
    // LoadAll throws at its first error, so the tables add at most one line.
    tables.LoadAll(MyGameInfo::kMaxLevel);
  } catch (const std::exception& e) {
    problems.push_back(std::string("config tables: ") + e.what());
  }

  std::set<std::string> brokenPackages;
  for (const std::string& name : UiClassRegistry::Names()) {
    // The window is built only to ask for its names and is dropped at the end of the turn.
    const std::unique_ptr<UiBase> window = UiClassRegistry::MakeWindow(name);
    if (!window) continue;  // a panel
    const std::string path = "FGUI/" + window->PanelName();
    // Several windows can share a package; one that failed to load is reported once, not for each
    // window.
    if (brokenPackages.count(path) != 0) continue;
    try {
      const uikit::Package& package = uikit::Packages::Load(path);
      if (!package.HasComponent(window->WinName()))
        problems.push_back("window " + name + ": the UI package " + path + " has no component " +
                           window->WinName());
    } catch (const std::exception& e) {
      brokenPackages.insert(path);
      problems.push_back("UI package " + path + ": " + e.what());
    }
  }
  return problems;
}

}  // namespace ContentCheck
