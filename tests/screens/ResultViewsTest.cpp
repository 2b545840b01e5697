/*
 * Drives the win and fail windows through the real UI over a headless board, with a scripted host
 * recording the ad calls. Cases open a window, move UI time by hand until delayed buttons are
 * ready, tap, and then check gold, open windows and host calls. A rewarded video ends only when a
 * case sends its callback, so the state between tap and answer can be checked too. Cases about a
 * restart first take a rope off the board, so that a reload shows in the rope count.
 */
#include "game/screens/FailView.h"
#include "game/screens/WinView.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class WinViewTest : public ScreensTest {
 protected:
  // The win screen follows the finished level: currLevel is already the next one.
  void Finished(int level) {
    // Finished(5) leaves both currLevel and the loaded board at 6, so the window has to look one
    // level back to find the finished one.
    info().currLevel(level + 1);
    session().LoadLevel(level + 1);
  }
};

TEST_F(WinViewTest, RewardButtonsComeInTurn) {
  info().BoxProgress(40);
  Show("WinView");
  const int reward = session().levelConfig->newresult;
  EXPECT_EQ(Text("WinView", "txtGet"), std::to_string(reward));
  EXPECT_EQ(Text("WinView", "txtThree"), std::to_string(reward * 3));
  EXPECT_FALSE(Shown("WinView", "btnNo"));
  EXPECT_FALSE(Touchable("WinView", "btnThree"));
  EXPECT_EQ(CallsOf("showMessageAd"), std::vector<std::string>{"(msg, 0, 0)"});
  EXPECT_EQ(host->CountOf("hideBanner"), 1u);

  // The two steps bracket the delays: at 1.05 s the triple button is live and the bar has reached
  // 40 while btnNo is still hidden, and at 3.05 s btnNo is there.
  Advance(1.05f);
  EXPECT_TRUE(Touchable("WinView", "btnThree"));
  EXPECT_FLOAT_EQ(Window("WinView").Bar("boxProsgress").Value(), 40.0f);
  EXPECT_FALSE(Shown("WinView", "btnNo"));
  Advance(2.0f);
  EXPECT_TRUE(Shown("WinView", "btnNo"));
  EXPECT_FALSE(Open("GiftView"));
}

TEST_F(WinViewTest, FullBoxOpensTheGiftAndEmptiesTheBar) {
  info().BoxProgress(100);
  Show("WinView");
  Advance(1.05f);
  EXPECT_TRUE(Open("GiftView"));
  EXPECT_EQ(info().BoxProgress(), 0);
  EXPECT_FLOAT_EQ(Window("WinView").Bar("boxProsgress").Value(), 0.0f);
  EXPECT_EQ(host->CountOf("hideMessageAd"), 1u);
}

TEST_F(WinViewTest, PlainRewardPaysAndGoesHome) {
  Finished(6);
  info().Golds(1.0f);
  Show("WinView");
  // Read before the tap, because the tap closes the window.
  const int reward = Window<WinView>("WinView").golds;
  Advance(3.1f);
  // One rope short, the board can match ropeNumber again only if the level was really reloaded.
  session().currRopes.pop_back();
  ASSERT_TRUE(Tap("WinView", "btnNo"));
  EXPECT_FLOAT_EQ(info().Golds(), 1.0f + static_cast<float>(reward));
  EXPECT_EQ(CallsOf("showIntAd"), std::vector<std::string>{"(level_win)"});
  EXPECT_FALSE(Open("WinView"));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_EQ(session().currRopes.size(),
            static_cast<std::size_t>(session().levelConfig->ropeNumber));
}

TEST_F(WinViewTest, TripleRewardOnlyForAWatchedVideo) {
  Finished(6);
  info().Golds(0.0f);
  Show("WinView");
  const int reward = Window<WinView>("WinView").golds;
  Advance(1.05f);
  ASSERT_TRUE(Tap("WinView", "btnThree"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(gold_video)"});
  // A video closed early pays nothing and keeps the window open, so the same button can be tapped
  // again below.
  Ad("AdCloseCallback");
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);
  EXPECT_TRUE(Open("WinView"));

  ASSERT_TRUE(Tap("WinView", "btnThree"));
  Ad("AdCompleteCallback");
  EXPECT_FLOAT_EQ(info().Golds(), static_cast<float>(reward * 3));
  EXPECT_FALSE(Open("WinView"));
  EXPECT_TRUE(Open("MainView"));
}

TEST_F(WinViewTest, LeavingAfterAFifthLevelDependsOnItsChallenge) {
  struct Case {
    int finished;
    int challengeState;
    bool offer;  // the challenge offer opens instead of the main screen
  };
  // The state is stored under finished / 5, so levels 5 and 6 both write challenge 1 and level 10
  // writes challenge 2. The last row has a challenge on offer but still goes home, since 6 is not
  // a fifth level.
  const Case cases[] = {
      {5, 2, true},
      // A challenge not on offer goes home like any other level, the board restarted.
      {5, 0, false},
      {10, -1, false},
      {6, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    Finished(c.finished);
    info().SetChallengeLevelState(c.finished / 5, c.challengeState);
    Show("WinView");
    Advance(3.1f);
    session().currRopes.pop_back();
    const std::size_t left = session().currRopes.size();
    ASSERT_TRUE(Tap("WinView", "btnNo"));
    EXPECT_FALSE(Open("WinView"));
    EXPECT_EQ(Open("GetChallengeView"), c.offer);
    EXPECT_EQ(Open("MainView"), !c.offer);
    EXPECT_EQ(session().currRopes.size() == left, c.offer) << "reloaded only when going home";
    // Whichever window this row opened must go, or it would still count as open in the next row.
    for (const char* name : {"MainView", "GetChallengeView"})
      if (Open(name)) ui().CloseWind(name);
  }
}

class FailViewTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Comes after the base set-up, which creates the board and session that this call needs.
    session().LoadChallengeLevel(2);
  }
};

TEST_F(FailViewTest, ShowsTheChallengeReward) {
  Show("FailView");
  EXPECT_EQ(Text("FailView", "txtAward"),
            std::to_string(session().challengeLevelConfig->newresult));
}

TEST_F(FailViewTest, GivingUpRestartsTheLevel) {
  Show("FailView");
  ASSERT_TRUE(Tap("FailView", "btnGoOn"));
  EXPECT_EQ(CallsOf("showIntAd"), std::vector<std::string>{"(level_fail)"});
  EXPECT_FALSE(Open("FailView"));
  EXPECT_FALSE(session().isChallengeLevel);
  EXPECT_TRUE(Open("MainView"));
}

TEST_F(FailViewTest, ReviveNeedsTheWholeVideo) {
  Show("FailView");
  ASSERT_TRUE(Tap("FailView", "btnRestart"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(fh_video)"});
  // Only the complete callback revives: after an early close the window stays and the second tap
  // asks for the video again.
  Ad("AdCloseCallback");
  EXPECT_TRUE(Open("FailView"));
  ASSERT_TRUE(Tap("FailView", "btnRestart"));
  Ad("AdCompleteCallback");
  EXPECT_FALSE(Open("FailView"));
  EXPECT_TRUE(session().isResurgence);
}

}  // namespace
