/*
 * Drives PanelManager through entering, repeating, switching and failing panel changes. GoToPanel
 * creates a panel from its registered class name, loads the packages of its AssetsGroup and shows
 * its first window through UiManager, and the root takes no touches if that is cut short by an
 * exception. The classes registered here supply small panels and windows for it, and the UiTest
 * fixture clears the managers and packages around a test.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/base/Log.h"

namespace {

// Stands in for the main screen, which lives with the screens.
class FakeMainView : public UiBase {
 public:
  std::string WinName() const override { return "MainView"; }
  std::string PanelName() const override { return "MainPanel"; }
  // Static, so a test can read the count without finding the window; it outlives the window, which
  // is why SetUp sets it back to zero.
  static inline int shown = 0;

 protected:
  void OnShown() override {
    UiBase::OnShown();
    ++shown;
  }
};

// IsUnLoad asks for this panel's packages to be dropped on leaving. The empty string in
// AssetsGroup checks that a blank entry is passed over and the one after it still loads.
class UnloadPanel : public PanelBase {
 public:
  std::string FirstWinName() const override { return "PanelOtherView"; }
  bool IsUnLoad() const override { return true; }
  std::string PackageName() const override { return "UnloadPanel"; }
  std::vector<std::string> AssetsGroup() const override { return {"", "FGUI/UiTest"}; }
};

class PanelOtherView : public UiBase {
 public:
  std::string WinName() const override { return "PanelOtherView"; }
  std::string PanelName() const override { return "UiTest"; }
};

// Registered like a panel but not derived from PanelBase, so the name is found and the failure
// comes later than for an unknown name.
struct NotAPanel {};

// The initialiser does the registering while globals are set up. Has is asked first, so a MainView
// that is already registered is kept.
[[maybe_unused]] const bool kMainViewStandIn =
    UiClassRegistry::Has("MainView") || UiClassRegistry::Register<FakeMainView>("MainView");

}  // namespace

RG_UI_CLASS(UnloadPanel);
RG_UI_CLASS(PanelOtherView);
RG_UI_CLASS(NotAPanel);

class PanelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FakeMainView::shown = 0;
  }
  static PanelManager& panels() { return PanelManager::Instance(); }
};

TEST_F(PanelTest, MainPanelHasTheGamesValues) {
  MainPanel p;
  EXPECT_EQ(p.FirstWinName(), "MainView");
  EXPECT_FALSE(p.IsUnLoad());
  EXPECT_EQ(p.PackageName(), "MainPanel");
  EXPECT_EQ(p.AssetsGroup(), (std::vector<std::string>{"FGUI/MainPanel"}));
  EXPECT_EQ(panels().packges,
            (std::vector<std::string>{"MainPanel", "LevelPanel", "LuckyPanel", "ShopPanel"}));
  EXPECT_EQ(UiConfig::Instance().DefaultPanel, "LoadingPanel");
}

TEST_F(PanelTest, EnteringMainPanelLoadsItsPackageAndShowsMainView) {
  panels().GoToPanel("MainPanel");
  EXPECT_NE(uikit::Packages::Get("MainPanel"), nullptr);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("MainView"));
  EXPECT_TRUE(root().Touchable());
  ASSERT_NE(panels().CurrentScene, nullptr);
  EXPECT_EQ(panels().CurrentScene->PanelName, "MainPanel");
  EXPECT_FALSE(panels().CurrentScene->PanelData.has_value());
}

TEST_F(PanelTest, ARepeatedRequestLogsItsErrorAndLeavesTheRootTouchable) {
  panels().GoToPanel("MainPanel", std::any(1));
  platform::LogCapture log;
  // The request carries new data, 2, but is turned down before anything is stored, so the current
  // scene still holds 1.
  panels().GoToPanel("MainPanel", std::any(2));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "当前场景和要到的目标场景重复MainPanel"));
  EXPECT_TRUE(root().Touchable());
  EXPECT_EQ(FakeMainView::shown, 1) << "nothing new is shown";
  EXPECT_EQ(std::any_cast<int>(panels().CurrentScene->PanelData), 1);
  EXPECT_TRUE(panels().OldScenes.empty());
}

TEST_F(PanelTest, SwitchingLeavesTheOldPanelAndKeepsEarlierData) {
  panels().GoToPanel("UnloadPanel", std::any(7));  // its empty package entry is skipped
  EXPECT_NE(uikit::Packages::Get("UiTest"), nullptr);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("PanelOtherView"));

  // Leaving UnloadPanel drops its package and moves its scene record to OldScenes.
  panels().GoToPanel("MainPanel");
  EXPECT_EQ(uikit::Packages::Get("UiTest"), nullptr) << "left with IsUnLoad: unloaded";
  ASSERT_EQ(panels().OldScenes.size(), 1u);
  EXPECT_EQ(panels().OldScenes.front()->PanelName, "UnloadPanel");

  // No data is passed this time, so the 7 from the first visit is found again. The dictionary
  // stays at two entries because a return visit adds none.
  panels().GoToPanel("UnloadPanel");
  EXPECT_EQ(std::any_cast<int>(panels().CurrentScene->PanelData), 7);
  EXPECT_EQ(panels().panelDict.size(), 2u);
}

TEST_F(PanelTest, CreatingWhatIsNoPanelFailsAndLeavesTheRootUntouchable) {
  // An unknown name and a registered class of the wrong kind fail with different exceptions, and
  // neither attempt leaves a current scene behind.
  EXPECT_THROW(panels().GoToPanel("NoSuchPanel"), TypeNotFoundError);
  EXPECT_FALSE(root().Touchable());
  try {
    panels().GoToPanel("NotAPanel");
    FAIL();
  } catch (const UiError& e) {
    EXPECT_STREQ(e.what(), "不存在NotAPanel页面");
  }
  EXPECT_EQ(panels().CurrentScene, nullptr);
}

TEST_F(PanelTest, OnInitLoadsEveryNamedPackage) {
  try {
    // MainPanel comes first in the package list and loads. LevelPanel is next and throws, and what
    // was loaded before it stays loaded.
    panels().OnInit();
    FAIL() << "the fixtures have no LevelPanel";
  } catch (const uikit::PackageError& e) {
    EXPECT_NE(std::string(e.what()).find("FGUI/LevelPanel"), std::string::npos);
  }
  EXPECT_NE(uikit::Packages::Get("MainPanel"), nullptr);
}
