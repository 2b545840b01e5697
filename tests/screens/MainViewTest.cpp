/*
 * Tests the home screen: what it shows from the player's record, where its buttons lead, and which
 * events it follows while open or closed. The record is set before Show, since texts, red dots and
 * the daily dividend are worked out then. Time comes from two sources: Advance() runs the
 * countdown on screen, and platform::Clock supplies the day and the time left at a new show. Video
 * answers are played in through Ad(), after the tap has sent its request.
 */
#include "game/screens/MainView.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// "恭喜ID:" + seven digits from 1000000 to 8999999 + "成功提现" + 100, 150 or 200 + "元".
bool IsTickerLine(const std::string& text) {
  const std::string head = "恭喜ID:", middle = "成功提现", tail = "元";
  if (text.rfind(head, 0) != 0) return false;
  const std::string id = text.substr(head.size(), 7);
  if (id.size() != 7 || id.find_first_not_of("0123456789") != std::string::npos) return false;
  // Seven digits with a first digit from 1 to 8 are exactly the numbers from 1000000 to 8999999.
  if (id[0] < '1' || id[0] > '8') return false;
  const std::string rest = text.substr(head.size() + 7);
  // The whole remainder is compared, so extra text after the amount fails as well.
  return rest == middle + "100" + tail || rest == middle + "150" + tail ||
         rest == middle + "200" + tail;
}

class MainViewTest : public ScreensTest {};

class FirstLevelMainViewTest : public ScreensTest {
 protected:
  // Level 1 skips the home screen, so it needs a fixture of its own.
  int StartLevel() const override { return 1; }
};

TEST_F(FirstLevelMainViewTest, HandsOverToTheLevelAtOnce) {
  Show("MainView");
  EXPECT_TRUE(Open("GameView"));
  EXPECT_FALSE(Open("MainView"));
  EXPECT_EQ(Events("(Levelstart, 1)"), 1);
}

TEST_F(MainViewTest, StartOpensTheLevelAndCloses) {
  Show("MainView");
  ASSERT_TRUE(Open("MainView"));
  EXPECT_FALSE(Open("GameView"));
  ASSERT_TRUE(Tap("MainView", "btnStart"));
  EXPECT_TRUE(Open("GameView"));
  EXPECT_FALSE(Open("MainView"));
  // The complete list is compared, so a second event of any name would fail.
  EXPECT_EQ(CallsOf("umengOnEvent"), std::vector<std::string>{"(Levelstart, 5)"});
}

TEST_F(MainViewTest, ShowsBalanceDividendAndLevelsToThePig) {
  info().Golds(12.5f);
  info().dayEarnings(345.67f);
  Show("MainView");
  // The balance is padded to two decimals: 12.5 becomes 12.50.
  EXPECT_EQ(Text("MainView", "btnTixian.txtGold"), "12.50元");
  EXPECT_EQ(Text("MainView", "txtFenhong"), "345");
  EXPECT_EQ(Text("MainView", "txtFenhong2"), "67");
  EXPECT_EQ(Text("MainView", "txtLevel"), std::to_string(session().levelConfig->havePig + 1));
}

TEST_F(MainViewTest, WithdrawHintFollowsLevelsAndHistory) {
  struct Case {
    int playerLevel;
    int history;
    const char* text;  // nullptr: the dividend group instead
  };
  // Up to level 13 the text counts down, 13 - 12 = 1 and 13 - 3 = 10, and the second case shows
  // that a past withdrawal does not matter there. From 13 on the history decides between the offer
  // and the dividend group.
  const Case cases[] = {
      {12, 0, "1关后可提现!"},
      {3, 1, "10关后可提现!"},
      {13, 0, "有0.3元可提现！"},
      {13, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerLevel);
    info().playerLevel(c.playerLevel);
    info().SetWithdrawHistory("1", c.history);
    Show("MainView");
    if (c.text != nullptr) {
      EXPECT_EQ(Text("MainView", "txttixian"), c.text);
      EXPECT_TRUE(Shown("MainView", "groupTixian"));
      EXPECT_FALSE(Shown("MainView", "groupFengHong"));
    } else {
      EXPECT_FALSE(Shown("MainView", "groupTixian"));
      EXPECT_TRUE(Shown("MainView", "groupFengHong"));
    }
    ui().CloseWind("MainView");
  }
}

TEST_F(MainViewTest, BalanceFollowsEveryChangeWithOneSubscription) {
  const std::size_t before = info().UpdataGolds.Count();
  for (int i = 0; i < 4; ++i) {
    Show("MainView");
    ui().CloseWind("MainView");
  }
  // Four shows add one handler in total: it is neither added again on each show nor removed on
  // close.
  EXPECT_EQ(info().UpdataGolds.Count(), before + 1);
  // Still followed while closed, as the screen always did.
  info().Golds(3.456f);
  // The text changes although the window is closed, and 3.456 is rounded to 3.46.
  EXPECT_EQ(Text("MainView", "btnTixian.txtGold"), "3.46元");
}

TEST_F(MainViewTest, DailyDividendOpensOncePerDayAndOnlyWithPigs) {
  // The last login is put on the day before, so this show counts as the first of a new day.
  info().LoginData(kNow.AddDays(-1));
  info().MyPigs(0);
  info().haveFengHong(0);
  Show("MainView");
  EXPECT_EQ(Shows("ObtainView"), 0);
  // The day is used up even though no pigs meant no dividend, which is why the login date is set
  // back again below.
  EXPECT_EQ(info().LoginData().Day(), kNow.Day());

  ui().CloseWind("MainView");
  info().LoginData(kNow.AddDays(-1));
  info().MyPigs(2);
  Show("MainView");
  EXPECT_EQ(Shows("ObtainView"), 1);
  EXPECT_TRUE(info().isFengHong);
  EXPECT_EQ(info().haveFengHong(), 1);
  EXPECT_GT(info().currHongbao, 0.0f);

  ui().CloseWind("MainView");
  // With this flag cleared only the login date can stop a second dividend, and the count of shows
  // stays at 1.
  info().haveFengHong(0);  // the day is what counts: LoginData is today now
  Show("MainView");
  EXPECT_EQ(Shows("ObtainView"), 1);
}

TEST_F(MainViewTest, RedDotsFollowTheRecord) {
  // This first record lights all three dots: sign-in still open, a lucky count of 9, and one of
  // each pig from 1 to 5.
  info().canSigin(0);
  info().LuckyTimes(9);
  for (int id = 1; id <= 5; ++id)
    info().SetAnimNum(id);
  Show("MainView");
  EXPECT_TRUE(Shown("MainView", "imgRedHint"));
  EXPECT_TRUE(Shown("MainView", "imgRedHint2"));
  EXPECT_TRUE(Shown("MainView", "imgRedHint3"));

  ui().CloseWind("MainView");
  info().canSigin(1);
  // Each value now crosses its limit: the lucky count reaches 10, and without pig 3 the set of
  // five is broken.
  info().LuckyTimes(10);
  info().ReduceAnimNum(3);
  Show("MainView");
  EXPECT_FALSE(Shown("MainView", "imgRedHint"));
  EXPECT_FALSE(Shown("MainView", "imgRedHint2"));
  EXPECT_FALSE(Shown("MainView", "imgRedHint3"));
}

TEST_F(MainViewTest, FeatureButtonsSendTheirPairOncePerDay) {
  Show("MainView");
  ASSERT_TRUE(Tap("MainView", "btnLucky"));
  EXPECT_TRUE(Open("ZhuanpanView"));
  EXPECT_FALSE(Open("MainView"));
  // The lucky button closed the home screen, so it has to be shown again before the next tap.
  Show("MainView");
  ASSERT_TRUE(Tap("MainView", "btnLucky"));
  // One event counts every tap and the other only the first of the day: two taps give 2 and 1.
  EXPECT_EQ(Events("(drawp)"), 2);
  EXPECT_EQ(Events("(drawu)"), 1);

  Show("MainView");
  ASSERT_TRUE(Tap("MainView", "btnPig"));
  EXPECT_TRUE(Open("CompoundView"));
  EXPECT_FALSE(Open("MainView"));
  Show("MainView");
  ASSERT_TRUE(Tap("MainView", "btnTixian"));
  EXPECT_TRUE(Open("WithdrawView"));
  EXPECT_TRUE(Open("MainView"));
  // Withdrawing leaves the home screen open underneath, so closing the upper window is enough
  // here.
  ui().CloseWind("WithdrawView");
  ASSERT_TRUE(Tap("MainView", "btnDividend"));
  EXPECT_TRUE(Open("DividendView"));
  EXPECT_EQ(Events("(redpigu)"), 1);
  EXPECT_EQ(Events("(MainPanel_TiXian2)"), 1);
}

TEST_F(MainViewTest, SignInReactsOnPressAndHidesItsDot) {
  info().canSigin(0);
  Show("MainView");
  ASSERT_TRUE(Shown("MainView", "imgRedHint"));
  ASSERT_TRUE(
      uikit::testing::Press(uikit::Root::Main(), *Window("MainView").ContentPane(), "btnSignIn")
          .reached);
  EXPECT_TRUE(Open("SignInView"));
  EXPECT_FALSE(Shown("MainView", "imgRedHint"));
  // Lifts the finger again, so the touch does not stay open after the test.
  uikit::testing::Release(uikit::Root::Main());
  EXPECT_EQ(Events("(SignInRewardp)"), 1);
}

TEST_F(MainViewTest, RainCoolsDownForTwoMinutesAfterItsVideo) {
  Show("MainView");
  EXPECT_TRUE(Touchable("MainView", "btnHongbaoyu"));
  EXPECT_TRUE(Shown("MainView", "imgRedHint4"));
  EXPECT_FALSE(Shown("MainView", "txtHbTime"));
  EXPECT_FALSE(Shown("MainView", "n48"));

  ASSERT_TRUE(Tap("MainView", "btnHongbaoyu"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(hby_video)"});
  EXPECT_FALSE(Open("HongBaoRainView"));  // not before the video is watched
  Ad("AdCompleteCallback");
  EXPECT_TRUE(Open("HongBaoRainView"));
  EXPECT_FALSE(Touchable("MainView", "btnHongbaoyu"));
  EXPECT_FALSE(Shown("MainView", "imgRedHint4"));
  EXPECT_TRUE(Shown("MainView", "txtHbTime"));
  EXPECT_TRUE(Shown("MainView", "n48"));
  EXPECT_EQ(Text("MainView", "txtHbTime"), "02:00");

  // Sixty of the 120 seconds have run, and the button stays locked for the rest.
  Advance(60.0f);
  EXPECT_EQ(Text("MainView", "txtHbTime"), "01:00");
  EXPECT_FALSE(Touchable("MainView", "btnHongbaoyu"));
  // A show later starts its own countdown from what is left by the clock.
  platform::Clock::Set(kNow.AddSeconds(90));
  ui().CloseWind("MainView");
  Show("MainView");
  // The clock stands 90 seconds after the start, so 120 - 90 = 30 are left, whatever the earlier
  // countdown showed.
  EXPECT_EQ(Text("MainView", "txtHbTime"), "00:30");
  // More time passes than was left; the text stops at zero and the button is freed.
  Advance(61.0f);
  EXPECT_EQ(Text("MainView", "txtHbTime"), "00:00");
  EXPECT_TRUE(Touchable("MainView", "btnHongbaoyu"));
  EXPECT_TRUE(Shown("MainView", "imgRedHint4"));
  EXPECT_FALSE(Shown("MainView", "txtHbTime"));
}

TEST_F(MainViewTest, ClosedVideoBuysNoRain) {
  Show("MainView");
  ASSERT_TRUE(Tap("MainView", "btnHongbaoyu"));
  Ad("AdCloseCallback");
  EXPECT_FALSE(Open("HongBaoRainView"));
  EXPECT_TRUE(Touchable("MainView", "btnHongbaoyu"));
}

TEST_F(MainViewTest, FailureWhileShownOpensTheFailScreenAndLocksTheBoard) {
  session().LoadChallengeLevel(2);
  const int level = session().challengeLevelConfig->level;
  Show("MainView");
  // Cleared first, so the lock found below must come from the failure.
  session().handleControl->isMoving = false;
  session().OnFail();
  EXPECT_TRUE(Open("FailView"));
  EXPECT_EQ(info().GetChallengeLevelState(level), -1);
  EXPECT_TRUE(session().handleControl->isMoving);

  // A challenge already won stays won.
  info().SetChallengeLevelState(level, 1);
  session().OnFail();
  EXPECT_EQ(info().GetChallengeLevelState(level), 1);
}

TEST_F(MainViewTest, ClosedScreenNoLongerHearsFailuresOrAdCloses) {
  session().LoadChallengeLevel(2);
  Show("MainView");
  ui().CloseWind("MainView");
  session().OnFail();
  EXPECT_FALSE(Open("FailView"));
  // The ad handler is removed on close too, unlike the balance handler, which stays.
  EXPECT_EQ(AndroidControl::Instance().OnAdClose.Count(), 0u);
}

TEST_F(MainViewTest, TickerRestartsWhenAnAdCloses) {
  Show("MainView");
  auto& view = Window<MainView>("MainView");
  Advance(2.0f);
  EXPECT_TRUE(view.Tion("t0").IsPlaying());
  // Stopping the animation by hand means it can only be playing again because the closed ad
  // restarted it.
  view.Tion("t0").Stop();
  Ad("AdCloseCallback");
  // Each row has to hold a well-formed line after the restart; the random numbers themselves are
  // not compared.
  for (int n = 1; n <= MainView::kTickerRows; ++n)
    EXPECT_TRUE(IsTickerLine(Text("MainView", "txt" + std::to_string(n))));
  EXPECT_TRUE(view.Tion("t0").IsPlaying());
  EXPECT_TRUE(view.Tion("t5").IsPlaying());
}

// Needs no fixture, since the text is worked out from the seconds alone: 65 is one minute and 5
// seconds, both padded to two digits.
TEST(MainViewText, CountdownIsMinutesAndSeconds) {
  EXPECT_EQ(MainView::CountdownText(120), "02:00");
  EXPECT_EQ(MainView::CountdownText(65), "01:05");
  EXPECT_EQ(MainView::CountdownText(9), "00:09");
  EXPECT_EQ(MainView::CountdownText(0), "00:00");
}

}  // namespace
