/*
 * Shows the award window for a given amount and source, then follows its double, take and close
 * buttons. The amount and source are put into the shared game info before the window is shown.
 * Showing and doubling change only the window's own amount; the player's balance and the hbCoin
 * call to the host follow when the award is taken or closed. The source decides which video
 * doubles the award, and the windows and flags around it decide where closing leads.
 */
#include "game/rewards/ObtainView.h"

#include "tests/rewards/RewardsFixture.h"

namespace {

class Award : public RewardsTest {
 protected:
  ObtainView& Show(float amount, int kind) {
    // Both fields have to be in place before ShowWind, since the window takes its amount and
    // source from them.
    info().currHongbao = amount;
    info().currHongbaoType = kind;
    ui().ShowWind("ObtainView");
    return Window<ObtainView>("ObtainView");
  }
};

TEST_F(Award, SmallAwardsUseTheSmallGroupAndHalfAYuanTheBigOne) {
  // The balance text is the stored 10 plus the award, and the distance is 100 minus that: 10.49
  // leaves 89.51. The stored balance stays at 10 while the award is only shown, which is why the
  // second case reads 10.50 and not 10.99.
  info().Golds(10.0f);
  struct Case {
    float amount;
    bool big;
    const char* balance;
    const char* got;
    const char* left;
  };
  for (const Case& c : {Case{0.49f, false, "10.49元", "获得0.49元已存入", "还差89.51元可提现"},
                        Case{0.5f, true, "10.50元", "获得0.50元已存入", "还差89.50元可提现"}}) {
    SCOPED_TRACE(c.amount);
    ObtainView& award = Show(c.amount, 2);
    EXPECT_EQ(award.Get("groupBig").IsShownHere(), c.big);
    EXPECT_EQ(award.Get("groupMin").IsShownHere(), !c.big);
    EXPECT_EQ(award.Txt(c.big ? "txtHaveGold" : "txtHaveGold2").Text(), c.balance);
    EXPECT_EQ(award.Txt(c.big ? "txtGet" : "txtGet2").Text(), c.got);
    EXPECT_EQ(award.Txt("n5").Text(), c.left);
    EXPECT_TRUE(award.Btn("btnDouble").Visible());
    EXPECT_FALSE(award.Btn("btnGet").Visible());
    award.HideImmediately();
  }
}

TEST_F(Award, PastOneHundredYuanTheDistanceGoesNegative) {
  info().Golds(99.6f);
  // 99.6 + 0.6 = 100.2, and 100 - 100.2 gives -0.20: the distance is not cut off at zero.
  ObtainView& award = Show(0.6f, 2);
  EXPECT_EQ(award.Txt("n5").Text(), "还差-0.20元可提现");
}

TEST_F(Award, DoublingARainAwardCreditsTwiceTheAmountInTheBigGroup) {
  ObtainView& award = Show(0.3f, 2);
  ASSERT_TRUE(Tap("ObtainView", "btnDouble"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(hby_double_video)"});
  EXPECT_FLOAT_EQ(award.golds, 0.3f);  // asking is not watching
  Ad("AdCompleteCallback");
  // Doubling moves the award from 0.3 to 0.6, past the half yuan that separates the small group
  // from the big one.
  EXPECT_FLOAT_EQ(award.golds, 0.6f);
  EXPECT_TRUE(award.isDouble);
  EXPECT_TRUE(award.Get("groupBig").IsShownHere());
  EXPECT_EQ(award.Txt("txtGet").Text(), "获得0.60元已存入");
  EXPECT_FALSE(award.Btn("btnDouble").Visible());

  ASSERT_TRUE(Tap("ObtainView", "btnGet"));
  EXPECT_FLOAT_EQ(info().Golds(), 0.6f);
  // The host gets the amount times 10000, so 0.6 yuan is sent as 6000, followed by the player's
  // level.
  EXPECT_EQ(CallsOf("hbCoin"),
            std::vector<std::string>{"(6000, " + std::to_string(info().playerLevel()) + ")"});
  EXPECT_FALSE(Open("ObtainView"));
  EXPECT_TRUE(Open("WithdrawView"));
  EXPECT_FALSE(award.isDouble);  // back to false at every hide
}

TEST_F(Award, EachSourceDoublesThroughItsOwnVideoAndOthersOfferNone) {
  const std::vector<std::pair<int, const char*>> kinds = {{1, "(hb_double_video)"},
                                                          {2, "(hby_double_video)"},
                                                          {3, "(daily_double_video)"},
                                                          {4, "(spcj_double_video)"},
                                                          {0, nullptr},
                                                          {5, nullptr}};
  for (const auto& [kind, placement] : kinds) {
    SCOPED_TRACE(kind);
    // Forgets the calls of the previous kind, so each list below holds just this one's request.
    host->Clear();
    ObtainView& award = Show(1.0f, kind);
    ASSERT_TRUE(Tap("ObtainView", "btnDouble"));
    if (placement) {
      EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{placement});
    } else {
      // For a source without a video the button can still be tapped, but the tap reaches no host
      // call and leaves the button in place.
      EXPECT_TRUE(host->Calls().empty());
      EXPECT_TRUE(award.Btn("btnDouble").Visible());
    }
    award.HideImmediately();
    // Answers the video asked for above, so that the next kind does not start with a request still
    // open.
    Ad("AdCloseCallback");
  }
}

TEST_F(Award, ADividendPayoutShowsTheNoteAndOnlyTheTakeButton) {
  // The flag serves one showing: the window clears it, and the second show with the same amount
  // and source is an ordinary award again.
  info().isFengHong = true;
  ObtainView& award = Show(3.2f, 1);
  EXPECT_TRUE(award.Txt("txtFenh").Visible());
  EXPECT_FALSE(award.Btn("btnDouble").Visible());
  EXPECT_TRUE(award.Btn("btnGet").Visible());
  EXPECT_FALSE(info().isFengHong);

  award.HideImmediately();
  Show(3.2f, 1);
  EXPECT_FALSE(award.Txt("txtFenh").Visible());
  EXPECT_TRUE(award.Btn("btnDouble").Visible());
}

TEST_F(Award, ClosingAnUndoubledSignInAwardAsksForTheDailyInterstitial) {
  // With the main screen open, closing an award leaves the level alone.
  ui().ShowWind("MainView");
  Show(0.8f, 3);
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_EQ(CallsOf("showIntAd"), std::vector<std::string>{"(daily)"});
  EXPECT_FLOAT_EQ(info().Golds(), 0.8f);
  EXPECT_EQ(CallsOf("hbCoin").size(), 1u);

  host->Clear();
  Show(0.8f, 3);
  ASSERT_TRUE(Tap("ObtainView", "btnDouble"));
  Ad("AdCompleteCallback");
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_TRUE(host->CallsTo("showIntAd").empty());
  // The balance adds up to 0.8 + 1.6 = 2.4, while the host is told only of this award, 1.6 yuan as
  // 16000.
  EXPECT_FLOAT_EQ(info().Golds(), 2.4f);
  EXPECT_EQ(CallsOf("hbCoin"),
            std::vector<std::string>{"(16000, " + std::to_string(info().playerLevel()) + ")"});
}

TEST_F(Award, ClosingALevelAwardStartsTheNextLevelUnlessTheMainScreenIsOpen) {
  Show(1.0f, 1);
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_EQ(info().currLevel(), 6);
  EXPECT_EQ(MyGameManager::Instance().levelConfig, info().GetLevelConfig(6));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_FALSE(Open("ObtainView"));

  // The first close opened the main screen, and because it is still open this one must not advance
  // the level again.
  Show(1.0f, 3);
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_EQ(info().currLevel(), 6);
}

TEST_F(Award, AWheelAwardClosedGoesBackToTheWheelWithoutAdvancing) {
  ui().ShowWind("MainView");
  // isPan marks an award that came from the wheel; closing it has to clear the flag as well as
  // reopen the wheel.
  info().isPan = true;
  Show(0.5f, 4);
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_TRUE(Open("ZhuanpanView"));
  EXPECT_FALSE(info().isPan);
  EXPECT_EQ(info().currLevel(), 5);
}

TEST_F(Award, AWheelAwardTakenEndsTheWheelHandOver) {
  info().isPan = true;
  Show(0.5f, 4);
  // Past the first level the take button shows once the award was doubled.
  ASSERT_TRUE(Tap("ObtainView", "btnDouble"));
  Ad("AdCompleteCallback");
  ASSERT_TRUE(Tap("ObtainView", "btnGet"));
  EXPECT_TRUE(Open("WithdrawView"));
  EXPECT_FALSE(info().isPan);
  Window<UiBase>("WithdrawView").HideImmediately();

  // The next level's award goes its own way: on to the next level, not back to the wheel.
  Show(1.0f, 1);
  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  // Had taking the wheel award left isPan set, this close would have led back to the wheel and not
  // on to level 6.
  EXPECT_EQ(WheelStandIn::shows, 0);
  EXPECT_EQ(info().currLevel(), 6);
}

}  // namespace
