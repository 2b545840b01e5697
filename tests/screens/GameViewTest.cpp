/*
 * Drives the level screen with a real session and board: a test sets the player's record, shows
 * the window, then taps or moves ropes and compares texts, open windows and recorded host calls. A
 * video takes two steps, since the tap only sends the request and Ad() plays the host's answer.
 * The levels are left through a win, a skip or the home button, each with its own follow-up. The
 * default fixture starts at level 5, the derived one at level 1.
 */
#include "game/screens/GameView.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class GameViewTest : public ScreensTest {};

class FirstLevelGameViewTest : public ScreensTest {
 protected:
  int StartLevel() const override { return 1; }
};

TEST_F(FirstLevelGameViewTest, FirstLevelShowsTheTutorialAndOnlyTheWithdrawButton) {
  Show("GameView");
  EXPECT_TRUE(Shown("GameView", "groupNewHint"));
  EXPECT_FALSE(Shown("GameView", "hint"));
  for (const char* name : {"btnSkip", "btnHome", "btnDividend"})
    EXPECT_FALSE(Shown("GameView", name)) << name;
  EXPECT_TRUE(Shown("GameView", "btnTixian"));
}

TEST_F(GameViewTest, ShowsLevelBalanceDividendAndWithdrawHint) {
  info().Golds(0.37f);
  info().dayEarnings(345.67f);
  info().playerLevel(7);
  Show("GameView");
  EXPECT_FALSE(Shown("GameView", "groupNewHint"));
  for (const char* name : {"btnSkip", "btnHome", "btnDividend", "btnTixian"}) {
    EXPECT_TRUE(Shown("GameView", name)) << name;
    EXPECT_TRUE(Touchable("GameView", name)) << name;
  }
  EXPECT_EQ(Text("GameView", "txtlevel"), "关卡:7");
  // This field differs from the one above only in the case of one letter, yet shows something
  // else: the pig count of the level plus one.
  EXPECT_EQ(Text("GameView", "txtLevel"), std::to_string(session().levelConfig->havePig + 1));
  EXPECT_EQ(Text("GameView", "btnTixian.txtGold"), "0.37元");
  // The dividend is split over two fields, so 345.67 becomes 345 and 67.
  EXPECT_EQ(Text("GameView", "txtFenhong"), "345");
  EXPECT_EQ(Text("GameView", "txtFenhong2"), "67");
  // Withdrawal opens at player level 13, so level 7 leaves 13 - 7 = 6 to go.
  EXPECT_EQ(Text("GameView", "txttixian"), "6关后可提现!");

  // The window is closed and shown again after each change, so its texts are filled from the new
  // record.
  ui().CloseWind("GameView");
  info().playerLevel(13);
  Show("GameView");
  EXPECT_EQ(Text("GameView", "txttixian"), "有0.3元可提现！");
  ui().CloseWind("GameView");
  // With a withdrawal on record, level 13 is no longer enough and the text changes once more.
  info().SetWithdrawHistory("1", 1);
  Show("GameView");
  EXPECT_EQ(Text("GameView", "txttixian"), "完成提现条件后可提现!");
}

TEST_F(GameViewTest, ButtonsAreLockedWhileAHandleGlides) {
  Show("GameView");
  const int from = board().HoleOf(session().currRopes.front());
  // Finds the first empty hole, where RopeIn is negative; -1 remains if there is none, and the
  // assertion below stops the test.
  int to = -1;
  for (int h = 0; h < board().HoleCount() && to < 0; ++h)
    if (board().RopeIn(h) < 0) to = h;
  ASSERT_GE(to, 0);

  // The first tap lifts the handle and the second sends it to the empty hole; only the glide locks
  // the buttons.
  board().TapHole(from);
  board().Frames(14);  // lifted by hand: nothing locked
  EXPECT_TRUE(Touchable("GameView", "btnHome"));
  board().TapHole(to);  // the glide starts
  EXPECT_FALSE(Touchable("GameView", "btnHome"));
  EXPECT_FALSE(Tap("GameView", "btnSkip"));
  // The swallowed tap must not have requested a video.
  EXPECT_TRUE(CallsOf("showRwAd").empty());
  ASSERT_TRUE(board().Settle());
  for (const char* name : {"btnSkip", "btnHome", "btnDividend", "btnTixian"})
    EXPECT_TRUE(Touchable("GameView", name)) << name;
}

TEST_F(GameViewTest, ComboPictureFollowsTheLatestCount) {
  Show("GameView");
  auto& view = Window<GameView>("GameView");
  session().OnRopeHint(2);
  EXPECT_TRUE(Shown("GameView", "hint"));
  // The second count arrives while the first run is still playing, so it must replace both
  // pictures and restart the animation.
  Advance(0.2f);
  session().OnRopeHint(3);
  EXPECT_EQ(view.Ldr("hint.n0").Url(), "ui://MainPanel/face_3");
  EXPECT_EQ(view.Ldr("hint.n2").Url(), "ui://MainPanel/hit_3");
  EXPECT_NE(view.Ldr("hint.n0").GetPicture(), nullptr);
  EXPECT_NE(view.Ldr("hint.n2").GetPicture(), nullptr);
  EXPECT_TRUE(view.Tion("t0").IsPlaying());
  // With a run of length T, the restart at 0.2 ends at T + 0.2. The first look is at T + 0.1,
  // after the first run would have ended, and the second at T + 0.3, after the restarted one has.
  Advance(view.Tion("t0").TotalDuration() - 0.1f);
  EXPECT_TRUE(Shown("GameView", "hint"));  // the restart kept it up past the first run's end
  Advance(0.2f);
  EXPECT_FALSE(Shown("GameView", "hint"));
}

TEST_F(GameViewTest, EveryComboCountHasItsPictures) {
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NE(uikit::Packages::GetPicture("ui://MainPanel/face_" + std::to_string(i)), nullptr);
    EXPECT_NE(uikit::Packages::GetPicture("ui://MainPanel/hit_" + std::to_string(i)), nullptr);
  }
}

TEST_F(FirstLevelGameViewTest, WinHandsOverAfterASecond) {
  Show("GameView");
  // This single move solves level 1; the frames after it let the board notice the win.
  ASSERT_TRUE(board().Move(3, 0));
  board().Frames(30);
  ASSERT_TRUE(board().Won());
  EXPECT_EQ(Events("(level_win, 1)"), 1);
  EXPECT_FALSE(Touchable("GameView", "btnTixian"));
  EXPECT_TRUE(Open("GameView"));
  EXPECT_FALSE(Open("HongBaoNewView"));

  // Together with the frames above this passes the one-second delay, so the hand-over has
  // happened.
  board().Seconds(1.1);
  EXPECT_TRUE(Open("HongBaoNewView"));  // level 1 carries no pig piece
  EXPECT_FALSE(Open("GameView"));
  EXPECT_TRUE(info().levelAwaitsNext);
  EXPECT_EQ(CallsOf("hbCoin"), std::vector<std::string>{"(0, 2)"});
  // Still locked until the next show.
  EXPECT_FALSE(Touchable("GameView", "btnTixian"));
}

TEST_F(GameViewTest, SkipHandsOverAtOnceWithoutTheWinEvent) {
  // The pig count decides the award screen: with a count other than 0 it is HongBaoNewView, with 0
  // AcquireAnimView.
  ASSERT_NE(session().levelConfig->havePig, 0);
  Show("GameView");
  ASSERT_TRUE(Tap("GameView", "btnSkip"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(jump_video)"});
  EXPECT_TRUE(Open("GameView"));
  Ad("AdCompleteCallback");
  EXPECT_TRUE(Open("HongBaoNewView"));
  EXPECT_FALSE(Open("GameView"));
  EXPECT_TRUE(info().levelAwaitsNext);
  EXPECT_EQ(Events("(level_win, 5)"), 0);
  EXPECT_EQ(Events("(skip, 5)"), 1);
  const auto calls = host->Calls();
  std::size_t coins = 0, skip = 0;
  // Finds the places of both calls in the host's log, because the coins have to be reported before
  // the skip event.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].method == "hbCoin") coins = i;
    if (native::ToText(calls[i].args) == "(skip, 5)") skip = i;
  }
  EXPECT_LT(coins, skip);
}

TEST_F(GameViewTest, LevelWithoutPigsLeftHandsOverToThePigAward) {
  // The record and the session are both moved to level 3, so they agree on the level being left.
  info().currLevel(3);
  session().LoadLevel(3);
  ASSERT_EQ(session().levelConfig->havePig, 0);
  Show("GameView");
  ASSERT_TRUE(Tap("GameView", "btnSkip"));
  Ad("AdCompleteCallback");
  EXPECT_TRUE(Open("AcquireAnimView"));
  EXPECT_FALSE(Open("HongBaoNewView"));
}

TEST_F(GameViewTest, ClosedVideoSkipsNothing) {
  Show("GameView");
  ASSERT_TRUE(Tap("GameView", "btnSkip"));
  Ad("AdCloseCallback");
  EXPECT_TRUE(Open("GameView"));
  EXPECT_FALSE(Open("HongBaoNewView"));
  EXPECT_FALSE(info().levelAwaitsNext);
}

TEST_F(GameViewTest, HomeRestartsTheLevelUnderTheMainScreen) {
  Show("GameView");
  const std::size_t ropes = session().currRopes.size();
  // The count is now wrong on purpose, so finding the full number again proves that the level was
  // reloaded.
  session().currRopes.pop_back();  // as if one rope had left
  ASSERT_TRUE(Tap("GameView", "btnHome"));
  EXPECT_EQ(CallsOf("showIntAd"), std::vector<std::string>{"(return_home)"});
  EXPECT_TRUE(Open("MainView"));
  EXPECT_FALSE(Open("GameView"));
  EXPECT_EQ(session().currRopes.size(), ropes);
  EXPECT_EQ(info().currLevel(), 5);
}

TEST_F(GameViewTest, WithdrawAndDividendOpenTheirScreens) {
  Show("GameView");
  ASSERT_TRUE(Tap("GameView", "btnTixian"));
  EXPECT_TRUE(Open("WithdrawView"));
  EXPECT_EQ(Events("(MainPanel_TiXian)"), 1);
  EXPECT_EQ(Events("(MainPanel_TiXian2)"), 1);
  // The withdraw screen has to go before the next button of the level screen is tapped.
  ui().CloseWind("WithdrawView");
  ASSERT_TRUE(Tap("GameView", "btnDividend"));
  EXPECT_TRUE(Open("DividendView"));
  EXPECT_TRUE(Open("GameView"));
}

TEST_F(GameViewTest, ClosedScreenIgnoresWinsAndHints) {
  Show("GameView");
  ui().CloseWind("GameView");
  // Both events are raised by hand after closing, and two seconds pass the hand-over delay. The
  // handler counts below must be zero, or a closed screen would still react.
  session().OnWin();
  session().OnRopeHint(2);
  Advance(2.0f);
  EXPECT_FALSE(Open("HongBaoNewView"));
  EXPECT_EQ(Events("(level_win, 5)"), 0);
  EXPECT_EQ(session().OnWin.Count(), 0u);
  EXPECT_EQ(session().handleControl->OnMoving.Count(), 0u);
}

TEST_F(GameViewTest, WaitingLevelIsForgottenWhenPlayOrTheMainScreenComesBack) {
  Show("GameView");
  ASSERT_TRUE(Tap("GameView", "btnSkip"));
  Ad("AdCompleteCallback");
  ASSERT_TRUE(info().levelAwaitsNext);
  session().NextLevel();  // what the award screens end in: the main screen opens over it
  EXPECT_TRUE(Open("MainView"));
  EXPECT_FALSE(info().levelAwaitsNext);

  // Set by hand to test the second way of clearing it, the start button, on its own.
  info().levelAwaitsNext = true;
  ASSERT_TRUE(Tap("MainView", "btnStart"));
  EXPECT_FALSE(info().levelAwaitsNext);
}

}  // namespace
