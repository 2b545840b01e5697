// Every window but the main and the in-level screens takes every tap on the whole screen: over
// either of them, a grid of points across the phone's shape and a tall one all land in the
// window on top, so nothing beneath (buttons, the board) can react.
#include "game/account/WithdrawView.h"
#include "game/rewards/AcquireAnimView.h"
#include "game/rewards/CompoundView.h"
#include "game/rewards/DividendView.h"
#include "game/rewards/HongBaoNewView.h"
#include "game/rewards/HongBaoRainView.h"
#include "game/rewards/ObtainView.h"
#include "game/rewards/SignInView.h"
#include "game/rewards/ZhuanpanView.h"
#include "game/screens/GetChallengeView.h"
#include "game/screens/GiftView.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// A screen size in pixels, the parameter each run of the suite is made with.
struct Shape {
  float width;
  float height;
};

class TapCatchTest : public ScreensTest, public ::testing::WithParamInterface<Shape> {
 protected:
  int StartLevel() const override { return 6; }

  void SetUp() override {
    ScreensTest::SetUp();
    // The real windows in place of the suite's stand-ins.
    UiClassRegistry::Register<HongBaoNewView>("HongBaoNewView");
    UiClassRegistry::Register<AcquireAnimView>("AcquireAnimView");
    UiClassRegistry::Register<ObtainView>("ObtainView");
    UiClassRegistry::Register<WithdrawView>("WithdrawView");
    UiClassRegistry::Register<SignInView>("SignInView");
    UiClassRegistry::Register<ZhuanpanView>("ZhuanpanView");
    UiClassRegistry::Register<CompoundView>("CompoundView");
    UiClassRegistry::Register<HongBaoRainView>("HongBaoRainView");
    UiClassRegistry::Register<DividendView>("DividendView");
    UiClassRegistry::Register<GiftView>("GiftView");
    UiClassRegistry::Register<GetChallengeView>("GetChallengeView");
    uikit::Root::Main().SetScreenSize(GetParam().width, GetParam().height);
  }

  void TearDown() override {
    screens_test::RegisterStandIns();
    ScreensTest::TearDown();
  }

  // Screen points (pixels) that do not land in the window on top, as "(x, y)".
  static std::vector<std::string> PointsMissing(const uikit::Window& top) {
    uikit::Root& root = uikit::Root::Main();
    const uikit::Vec2 screen = root.ScreenSize();
    std::vector<std::string> missed;
    constexpr int kColumns = 15;  // about 50 px apart
    constexpr int kRows = 27;
    // Both ends are included, which gives 16 columns by 28 rows, or 448 points, with the screen's
    // edges and corners among them.
    for (int row = 0; row <= kRows; ++row) {
      for (int column = 0; column <= kColumns; ++column) {
        // The last column would fall at x = 750 on a 750 wide screen, one past the final pixel, so
        // it is pulled back to 749. Rows are limited the same way.
        const uikit::Vec2 px{
            std::min(screen.x - 1, screen.x * static_cast<float>(column) / kColumns),
            std::min(screen.y - 1, screen.y * static_cast<float>(row) / kRows)};
        // The hit can be a deeply nested child, so its parents are climbed until the window itself
        // is met. Running out of parents means the tap hit nothing or belongs to something else.
        const uikit::Object* hit = root.HitTest(root.ScreenToRoot(px));
        while (hit != nullptr && hit != &top)
          hit = hit->Parent();
        if (hit == nullptr)
          missed.push_back("(" + std::to_string(static_cast<int>(px.x)) + ", " +
                           std::to_string(static_cast<int>(px.y)) + ")");
      }
    }
    return missed;
  }
};

TEST_P(TapCatchTest, EveryOtherWindowCatchesEveryTapOverTheMainAndInLevelScreens) {
  std::vector<std::string> windows;
  for (const std::string& name : UiClassRegistry::Names()) {
    // Names for which the registry makes no window are skipped along with the two screens used as
    // background.
    if (name == "MainView" || name == "GameView" || !UiClassRegistry::MakeWindow(name)) continue;
    windows.push_back(name);
  }
  // The list comes from the registry, so without a minimum an almost empty registry would pass
  // with hardly anything checked.
  ASSERT_GE(windows.size(), 20u);
  for (const char* beneath : {"MainView", "GameView"}) {
    for (const std::string& name : windows) {
      SCOPED_TRACE(name + " over " + beneath);
      // Hidden without an animation, so no window from an earlier round is left to catch the taps.
      for (uikit::Window* open : uikit::Root::Main().Windows())
        open->HideImmediately();
      // The order counts: the window shown second has to end up above the background screen.
      Show(beneath);
      Show(name);
      const uikit::Window* top = uikit::Root::Main().TopWindow();
      ASSERT_NE(top, nullptr);
      // If another window came out on top, the grid would be measured against the wrong one.
      ASSERT_EQ(top->Name(), name);
      const std::vector<std::string> missed = PointsMissing(*top);
      // The message is evaluated only on failure, so front() is never called on an empty list.
      EXPECT_TRUE(missed.empty()) << missed.size() << " taps reach below, the first at "
                                  << missed.front();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TapCatchTest,
                         ::testing::Values(Shape{750, 1334}, Shape{886, 1920}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                           // Cast to int because the float would print as 750.000000, and
                           // googletest does not accept a dot in a test name. The results are
                           // 750x1334 and 886x1920.
                           return std::to_string(static_cast<int>(shape.param.width)) + "x" +
                                  std::to_string(static_cast<int>(shape.param.height));
                         });

}  // namespace
