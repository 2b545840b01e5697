/*
 * Checks the small dialogs by showing them, tapping a button and looking at which windows remain.
 * Opening and closing go through the shared fixture, and host answers are played in with Ad().
 */
#include "game/puzzle/Hint.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class DialogsTest : public ScreensTest {};

class FirstLevelDialogsTest : public ScreensTest {
 protected:
  int StartLevel() const override { return 1; }
};

TEST_F(DialogsTest, ExitDialogStaysOneOnTopAndNoLeavesTheScreenBelow) {
  Show("MainView");
  Show("ExitView");
  Show("ExitView");
  // Two shows of the dialog must leave one window: the main screen and the dialog make 2, with the
  // dialog last, on top.
  const auto windows = uikit::Root::Main().Windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows.back()->Name(), "ExitView");
  ASSERT_TRUE(Tap("ExitView", "btnNo"));
  EXPECT_FALSE(Open("ExitView"));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(DialogsTest, ExitDialogYesQuits) {
  Show("ExitView");
  ASSERT_TRUE(Tap("ExitView", "btnYes"));
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(DialogsTest, DialogsBlockTheScreenBelow) {
  Show("MainView");
  Show("ExitView");
  // The tap does not reach the button, so the level screen must not open either.
  EXPECT_FALSE(Tap("MainView", "btnStart"));
  EXPECT_FALSE(Open("GameView"));
}

TEST_F(DialogsTest, RulesAndNoVideoNoticesClose) {
  Show("StrategyView");
  ASSERT_TRUE(Tap("StrategyView", "btnBack"));
  EXPECT_FALSE(Open("StrategyView"));

  // The host's no-ad answer opens the notice.
  Ad("AdNoAdCallback");
  ASSERT_TRUE(Open("NoADView"));
  ASSERT_TRUE(Tap("NoADView", "btnSure"));
  EXPECT_FALSE(Open("NoADView"));
}

TEST_F(FirstLevelDialogsTest, HintOfferFreesTheBoardAndShowsTheHand) {
  // The board starts locked, so the check after the tap proves that the button released it.
  session().handleControl->isMoving = true;
  Show("NewHintView");
  ASSERT_TRUE(Tap("NewHintView", "btnSure"));
  EXPECT_FALSE(Open("NewHintView"));
  EXPECT_FALSE(session().handleControl->isMoving);
  EXPECT_NE(session().hint, nullptr);
  EXPECT_EQ(Events("(underclick)"), 1);
}

}  // namespace
