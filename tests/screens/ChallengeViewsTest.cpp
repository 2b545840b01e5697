// The challenge screens: the offer after every fifth level, the list with its four states and
// prices, and the challenge-won payout.
#include "game/screens/ChallengeView.h"
#include "game/screens/ChallengeWinView.h"
#include "game/screens/GetChallengeView.h"
#include "platform/base/Format.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Items are addressed by challenge number, not by child index. The helpers look the window up by
// name on each call, so they read what the list holds at that moment; the list has to be shown
// through List() before Item and the helpers built on it are used.
class ChallengeScreens : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The shared fixture stands the offer in for other suites; here it is the real one.
    UiClassRegistry::Register<GetChallengeView>("GetChallengeView");
  }

  static ChallengeView& List() {
    Show("ChallengeView");
    return Window<ChallengeView>("ChallengeView");
  }
  // Challenge numbers start at 1 and list children at 0, so challenge 4 is child 3.
  static uikit::Component& Item(int n) {
    return *dynamic_cast<uikit::Component*>(
        Window<ChallengeView>("ChallengeView").list->GetChildAt(n - 1));
  }
  static const std::string& ItemText(int n, std::string_view child) {
    return dynamic_cast<uikit::TextField*>(Item(n).GetChildByPath(child))->Text();
  }
  static bool ItemShown(int n, std::string_view child) {
    return Item(n).GetChildByPath(child)->IsShownHere();
  }
  // Whether a finger on the item's button reached it.
  static bool TapItem(int n, std::string_view button) {
    return uikit::testing::Tap(uikit::Root::Main(), Item(n), button).reached;
  }
  // Expected prices, rewards and limits are read from the same configuration table, so a changed
  // price does not break the tests. The result is dereferenced at once, so n must be a challenge
  // that has a row.
  static const ChallengeLevelsConfig& Row(int n) { return *info().GetChallengeLevelsConfig(n); }
};

TEST_F(ChallengeScreens, EachItemShowsItsStateOnly) {
  // All states are cleared first, so the ones set below are the only exceptions and challenges 3
  // and 6 stay locked.
  for (int n = 1; n <= 14; ++n)
    info().SetChallengeLevelState(n, 0);
  info().SetChallengeLevelState(1, 1);
  info().SetChallengeScore(1, "12");
  info().SetChallengeLevelState(2, -1);
  info().SetChallengeLevelState(4, 2);
  ChallengeView& list = List();
  ASSERT_EQ(list.list->NumItems(), 14);
  EXPECT_FALSE(list.Get("txtHint").IsShownHere());

  struct Case {
    int n;
    const char* group;
  };
  // The cases fix the meaning of the stored states: 1 is won, -1 failed, 0 locked and 2 open but
  // not yet won.
  for (const Case c :
       {Case{1, "groupWin"}, Case{2, "groupFail"}, Case{3, "groupLock"}, Case{4, "groupNot"}}) {
    SCOPED_TRACE(c.n);
    // All four groups are checked for each item, so a second group left visible fails as surely as
    // a missing one.
    for (const char* g : {"groupWin", "groupFail", "groupNot", "groupLock"})
      EXPECT_EQ(ItemShown(c.n, g), std::string_view(g) == c.group) << g;
  }
  EXPECT_EQ(ItemText(1, "txtScore"), "12");
  EXPECT_TRUE(ItemShown(1, "btnAgain"));
  EXPECT_EQ(ItemText(2, "txtAward"), std::to_string(Row(2).newresult));
  EXPECT_EQ(ItemText(2, "txtType"), "步数");
  // The level asked for is ten times the challenge number in both locked items: 3 gives 30 and 6
  // gives 60.
  EXPECT_EQ(ItemText(3, "txtLock"), "到达关卡30");
  // A locked item carries the general word for a challenge; the open challenge 6 below names its
  // kind.
  EXPECT_EQ(ItemText(3, "txtType"), "挑战");
  EXPECT_FALSE(ItemShown(3, "btnChallenge"));
  EXPECT_FALSE(TapItem(3, "btnChallenge"));
  EXPECT_EQ(ItemText(4, "txtAward2"), std::to_string(Row(4).newresult));
  EXPECT_EQ(ItemText(4, "txtCost"), std::to_string(Row(4).cost));
  EXPECT_EQ(ItemText(6, "txtLock"), "到达关卡60");
  EXPECT_TRUE(Open("ChallengeView"));

  // The new state is read after the list has been hidden and shown again, which refills its items.
  info().SetChallengeLevelState(6, 2);
  list.HideImmediately();
  List();
  EXPECT_EQ(ItemText(6, "txtType"), "时间");  // challenge 6 is timed
  EXPECT_TRUE(ItemShown(6, "groupNot"));
}

TEST_F(ChallengeScreens, BuyingWithExactlyThePriceLeavesNothingAndStartsTheChallenge) {
  info().SetChallengeLevelState(4, 2);
  const int cost = Row(4).cost;
  // With a price of zero the empty balance checked below would prove nothing.
  ASSERT_GT(cost, 0);
  // The balance equals the price, the lowest amount that must still be accepted.
  info().Golds(static_cast<float>(cost));
  List();
  ASSERT_TRUE(TapItem(4, "btnChallenge"));
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);
  EXPECT_TRUE(session().isChallengeLevel);
  EXPECT_EQ(session().curChallengeLevel, 4);
  EXPECT_FALSE(Open("ChallengeView"));
  EXPECT_EQ(Events("(Challenge_u, 4)"), 1);
  EXPECT_EQ(Events("(Challenge_scr, 4)"), 1);

  // The first start of the day alone is counted twice.
  info().Golds(static_cast<float>(cost));
  // The first purchase left nothing, so the balance was refilled. Starting the challenge did not
  // change its state, which is why the same button can be pressed again.
  List();
  ASSERT_TRUE(TapItem(4, "btnChallenge"));
  // The second start adds to Challenge_u only: 2 against 1.
  EXPECT_EQ(Events("(Challenge_u, 4)"), 2);
  EXPECT_EQ(Events("(Challenge_scr, 4)"), 1);
}

TEST_F(ChallengeScreens, ShortOfThePriceAHintShowsForTwoSecondsAndNothingIsCharged) {
  info().SetChallengeLevelState(4, 2);
  // One hundredth below the price is the other side of the limit tested above.
  info().Golds(static_cast<float>(Row(4).cost) - 0.01f);
  ChallengeView& list = List();
  ASSERT_TRUE(TapItem(4, "btnChallenge"));
  EXPECT_TRUE(list.Get("txtHint").IsShownHere());
  EXPECT_FLOAT_EQ(info().Golds(), static_cast<float>(Row(4).cost) - 0.01f);
  EXPECT_FALSE(session().isChallengeLevel);
  EXPECT_TRUE(Open("ChallengeView"));
  // The checks enclose the two seconds: at 1.9 the hint is still up, at 1.9 + 0.2 = 2.1 it is
  // gone.
  Advance(1.9f);
  EXPECT_TRUE(list.Get("txtHint").IsShownHere());
  Advance(0.2f);
  EXPECT_FALSE(list.Get("txtHint").IsShownHere());

  // Closing during the hint drops it.
  ASSERT_TRUE(TapItem(4, "btnChallenge"));
  ASSERT_TRUE(Tap("ChallengeView", "btnClose"));
  EXPECT_FALSE(Open("ChallengeView"));
  EXPECT_FALSE(list.Get("txtHint").Visible());
  // The timer behind the hint has to end with the window, or it would go on running for a closed
  // list.
  EXPECT_FALSE(list.tween.IsActive());
}

TEST_F(ChallengeScreens, OpeningTheListTwiceStillChargesOnePressOnce) {
  info().SetChallengeLevelState(4, 2);
  info().Golds(10.0f);
  ChallengeView& list = List();
  list.HideImmediately();
  // If each show added another click handler, one tap would take the price twice and send the
  // event twice.
  List();
  ASSERT_TRUE(TapItem(4, "btnChallenge"));
  EXPECT_FLOAT_EQ(info().Golds(), 10.0f - static_cast<float>(Row(4).cost));
  EXPECT_EQ(Events("(Challenge_u, 4)"), 1);
}

TEST_F(ChallengeScreens, AFailedChallengeIsRetriedOnlyAfterTheVideo) {
  info().SetChallengeLevelState(2, 2);
  info().Golds(5.0f);
  Show("MainView");  // the list opens over the main screen, which hears the loss
  List();
  ASSERT_TRUE(TapItem(2, "btnChallenge"));
  ASSERT_TRUE(session().isChallengeLevel);
  // Raising the event directly spares the test from playing the moves; the main screen's handler
  // then stores -1 and opens the fail screen.
  session().OnFail();  // the move limit ran out
  EXPECT_EQ(info().GetChallengeLevelState(2), -1);
  ASSERT_TRUE(Open("FailView"));
  // Giving up clears isChallengeLevel, so the checks after the retry cannot pass on a value left
  // from the first attempt.
  ASSERT_TRUE(Tap("FailView", "btnGoOn"));  // give up: back to the normal level
  EXPECT_FALSE(session().isChallengeLevel);

  List();
  EXPECT_TRUE(ItemShown(2, "groupFail"));
  // Earlier host calls are forgotten here, so the list compared below holds only what the retry
  // button requested.
  host->Clear();
  ASSERT_TRUE(TapItem(2, "btnRertry"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(fh_video)"});
  EXPECT_FALSE(session().isChallengeLevel);
  EXPECT_TRUE(Open("ChallengeView"));
  // Until this answer arrives the list stays open and no challenge runs; the completed video alone
  // starts the retry.
  Ad("AdCompleteCallback");
  EXPECT_TRUE(session().isChallengeLevel);
  EXPECT_EQ(session().curChallengeLevel, 2);
  // The retry begins with the full move limit of the row.
  EXPECT_EQ(session().steps, Row(2).steps);
  EXPECT_FALSE(Open("ChallengeView"));
  // The price is missing once, from the purchase at the start; the video pays for the retry.
  EXPECT_FLOAT_EQ(info().Golds(), 5.0f - static_cast<float>(Row(2).cost));
}

TEST_F(ChallengeScreens, AWonChallengeIsReplayedForFree) {
  info().SetChallengeLevelState(5, 1);
  info().Golds(3.0f);
  List();
  ASSERT_TRUE(TapItem(5, "btnAgain"));
  EXPECT_EQ(session().curChallengeLevel, 5);
  EXPECT_FLOAT_EQ(info().Golds(), 3.0f);
  EXPECT_FALSE(Open("ChallengeView"));
}

class ChallengeOffer : public ChallengeScreens {
 protected:
  // At level 6 the fifth level has just been finished, which makes the offer challenge 1.
  int StartLevel() const override { return 6; }
};

TEST_F(ChallengeOffer, TheOfferFollowsTheChallengeOfTheFinishedLevel) {
  struct Case {
    int currLevel;
    int number;
    const char* type1;
    const char* type2;
  };
  // The number is the count of finished levels divided by five: level 6 has 5 behind it and gives
  // 1, level 16 has 15 and gives 3. One case is limited by moves and the other by time, so both
  // wordings are covered.
  for (const Case c :
       {Case{6, 1, "步数挑战", "步数以内挑战通关"}, Case{16, 3, "时间挑战", "时间以内挑战通关"}}) {
    SCOPED_TRACE(c.currLevel);
    info().currLevel(c.currLevel);
    Show("GetChallengeView");
    auto& offer = Window<GetChallengeView>("GetChallengeView");
    ASSERT_NE(offer.config, nullptr);
    EXPECT_EQ(offer.config->level, c.number);
    const ChallengeLevelsConfig& row = Row(c.number);
    EXPECT_EQ(offer.Txt("txtAward").Text(), std::to_string(row.newresult));
    EXPECT_EQ(offer.Txt("txtType1").Text(), c.type1);
    EXPECT_EQ(offer.Txt("txtType2").Text(), c.type2);
    // Type 1 is measured in moves and shows steps; the other type shows its time in seconds.
    EXPECT_EQ(offer.Txt("txtType3").Text(), row.challengeType == 1
                                                ? std::to_string(row.steps) + "步"
                                                : platform::FormatShortest(row.time) + "秒");
    offer.HideImmediately();
  }
}

TEST_F(ChallengeOffer, EnteringFromTheOfferIsFree) {
  // An empty balance proves that this way in asks for no price, unlike the list.
  info().Golds(0.0f);
  Show("GetChallengeView");
  ASSERT_TRUE(Tap("GetChallengeView", "btnChallenge"));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_FALSE(Open("GetChallengeView"));
  EXPECT_TRUE(session().isChallengeLevel);
  EXPECT_EQ(session().curChallengeLevel, 1);
  EXPECT_EQ(Events("(Challenge_u, 1)"), 1);
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);
}

TEST_F(ChallengeOffer, ANumberWithoutARowClosesTheOfferAndShowsHome) {
  // Both ends of the table are missed: level 76 has 75 finished levels and gives 15, past the 14
  // challenges, while level 3 gives 0.
  for (const int level : {76, 3}) {
    SCOPED_TRACE(level);
    info().currLevel(level);
    Show("GetChallengeView");
    EXPECT_FALSE(Open("GetChallengeView"));
    EXPECT_TRUE(Open("MainView"));
    // The window can still be looked up after it closed itself, and its null config shows that no
    // row was found.
    EXPECT_EQ(Window<GetChallengeView>("GetChallengeView").config, nullptr);
    EXPECT_FALSE(session().isChallengeLevel);
    // Without this the second pass would find the main screen already open and its check would
    // prove nothing.
    Window("MainView").HideImmediately();
  }
}

class ChallengeWon : public ChallengeScreens {
 protected:
  // The challenge is loaded while open and marked won afterwards, as in play. Challenge 1 is
  // marked too, so for any other n at least two are won. The window comes last because it shows
  // these states.
  void Won(int n) {
    info().SetChallengeLevelState(n, 2);
    session().LoadChallengeLevel(n);
    info().SetChallengeLevelState(n, 1);
    info().SetChallengeLevelState(1, 1);
    Show("ChallengeWinView");
  }
};

TEST_F(ChallengeWon, ThePlainPayoutAddsTheRewardAndGoesBackToTheLevel) {
  // Clearing all states leaves exactly challenges 4 and 1 won, hence 2 of 14 in the text.
  for (int n = 1; n <= 14; ++n)
    info().SetChallengeLevelState(n, 0);
  info().Golds(1.0f);
  Won(4);
  EXPECT_EQ(Text("ChallengeWinView", "txtAward"), std::to_string(Row(4).newresult));
  EXPECT_EQ(Text("ChallengeWinView", "txtFinish"), "14项挑战中的2项");
  ASSERT_TRUE(Tap("ChallengeWinView", "btnNo"));
  EXPECT_FLOAT_EQ(info().Golds(), 1.0f + static_cast<float>(Row(4).newresult));
  EXPECT_FALSE(session().isChallengeLevel);
  EXPECT_FALSE(Open("ChallengeWinView"));
}

TEST_F(ChallengeWon, TheVideoDoublesThePayoutAndOnlyItsCompletionPays) {
  info().Golds(1.0f);
  Won(4);
  ASSERT_TRUE(Tap("ChallengeWinView", "btnGet"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(gold_video)"});
  // A video closed early pays nothing and keeps the window open, so the same button can ask again.
  Ad("AdCloseCallback");
  EXPECT_FLOAT_EQ(info().Golds(), 1.0f);
  EXPECT_TRUE(Open("ChallengeWinView"));
  ASSERT_TRUE(Tap("ChallengeWinView", "btnGet"));
  Ad("AdCompleteCallback");
  // With the starting balance of 1, the result is 1 plus twice the reward; the plain button adds
  // it once.
  EXPECT_FLOAT_EQ(info().Golds(), 1.0f + 2.0f * static_cast<float>(Row(4).newresult));
  EXPECT_FALSE(session().isChallengeLevel);
  EXPECT_FALSE(Open("ChallengeWinView"));
}

}  // namespace
