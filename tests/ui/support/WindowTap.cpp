/*
 * Lets a test tap or locate a child of a window by name. The three helpers go through OpenPane, so
 * a closed window fails with a TapError before the hit test on the main root is tried.
 */
#include "tests/ui/support/WindowTap.h"

#include "game/ui/UiManager.h"

namespace {

// A window can be registered and yet hidden, so being found is not enough. The reference points
// into the window and is good for as long as its content pane lives.
const uikit::Component& OpenPane(const std::string& winName) {
  const UiBase* window = UiManager::Instance().GetWindow(winName);
  if (window == nullptr || !window->IsShowing() || window->ContentPane() == nullptr)
    throw uikit::testing::TapError("tap: window " + winName + " is not open");
  return *window->ContentPane();
}

}  // namespace

uikit::testing::TapResult TapWindowChild(const std::string& winName, std::string_view child) {
  const uikit::Component& pane = OpenPane(winName);
  return uikit::testing::Tap(uikit::Root::Main(), pane, child);
}

uikit::testing::TapResult TapWindowListItem(const std::string& winName, std::string_view listPath,
                                            int index) {
  return uikit::testing::TapItem(uikit::Root::Main(), OpenPane(winName), listPath, index);
}

uikit::Vec2 WindowChildCentre(const std::string& winName, std::string_view child) {
  return uikit::testing::CentreOf(OpenPane(winName), child);
}
