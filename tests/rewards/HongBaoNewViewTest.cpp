/*
 * Drives the envelope window by tapping its buttons and playing the host's ad callbacks, then
 * checks which windows are open and what the shared game info holds. The two fixtures differ only
 * in the start level: at level 1 the envelope opens without a video, while at the base fixture's
 * level opening it takes a rewarded video watched to the end. The amount reaches the award window
 * through currHongbao, with currHongbaoType naming its source.
 */
#include "game/rewards/HongBaoNewView.h"

#include "game/rewards/ObtainView.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

class FirstLevelEnvelope : public RewardsTest {
 protected:
  int StartLevel() const override { return 1; }
};

using LevelEnvelope = RewardsTest;

TEST_F(FirstLevelEnvelope, OpensForFreeWithSixtySixYuanAndOnlyTheTakeButton) {
  // A source is planted beforehand so that finding 4 again after opening shows the free path left
  // it alone; the video path writes 1.
  info().currHongbaoType = 4;
  ui().ShowWind("HongBaoNewView");
  auto& envelope = Window<HongBaoNewView>("HongBaoNewView");
  EXPECT_TRUE(envelope.Get("imgNew").Visible());
  EXPECT_FALSE(envelope.Get("imgLevel").Visible());
  EXPECT_FALSE(Tap("HongBaoNewView", "btnClose"));
  Advance(0.1f);
  EXPECT_EQ(sounds->Count("hongbao"), 1);

  ASSERT_TRUE(Tap("HongBaoNewView", "btnOpen"));
  EXPECT_TRUE(host->CallsTo("showRwAd").empty());
  EXPECT_FALSE(Open("HongBaoNewView"));
  ASSERT_TRUE(Open("ObtainView"));
  EXPECT_FLOAT_EQ(info().currHongbao, 66.66f);
  EXPECT_EQ(info().currHongbaoType, 4);  // the free envelope names no source

  auto& award = Window<ObtainView>("ObtainView");
  EXPECT_FLOAT_EQ(award.golds, 66.66f);
  EXPECT_FALSE(award.Btn("btnDouble").Visible());
  EXPECT_TRUE(award.Btn("btnGet").Visible());
  EXPECT_TRUE(award.Get("groupBig").Visible());
  EXPECT_EQ(award.Txt("txtHaveGold").Text(), "66.66元");
  EXPECT_EQ(award.Txt("txtGet").Text(), "获得66.66元已存入");
  // The distance is what is missing to 100 yuan: 100 - 66.66 = 33.34.
  EXPECT_EQ(award.Txt("n5").Text(), "还差33.34元可提现");
}

TEST_F(LevelEnvelope, OpensOnlyWhenTheVideoWasWatched) {
  ui().ShowWind("HongBaoNewView");
  auto& envelope = Window<HongBaoNewView>("HongBaoNewView");
  EXPECT_FALSE(envelope.Get("imgNew").Visible());
  EXPECT_TRUE(envelope.Get("imgLevel").Visible());

  ASSERT_TRUE(Tap("HongBaoNewView", "btnOpen"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(hb_video)"});
  Ad("AdCloseCallback");  // closed before the end: the envelope stays
  EXPECT_TRUE(Open("HongBaoNewView"));
  EXPECT_FALSE(Open("ObtainView"));

  // The closed video paid nothing, so the envelope has to ask for another; only the complete
  // callback leads to the award.
  ASSERT_TRUE(Tap("HongBaoNewView", "btnOpen"));
  Ad("AdCompleteCallback");
  EXPECT_FALSE(Open("HongBaoNewView"));
  ASSERT_TRUE(Open("ObtainView"));
  EXPECT_EQ(info().currHongbaoType, 1);
  EXPECT_GT(info().currHongbao, 0.0f);
  EXPECT_FLOAT_EQ(Window<ObtainView>("ObtainView").golds, info().currHongbao);
  EXPECT_EQ(info().currLevel(), 5);  // opening advances nothing yet
}

TEST_F(LevelEnvelope, GivingItUpAdvancesTheLevelAndReturnsToTheMainScreen) {
  // Called with a value, TodayLevels stores it; the 2 set here must read 3 once the level is given
  // up.
  info().TodayLevels(2);
  const int player = info().playerLevel();
  ui().ShowWind("HongBaoNewView");
  ASSERT_TRUE(Tap("HongBaoNewView", "btnClose"));

  EXPECT_EQ(CallsOf("showIntAd"), std::vector<std::string>{"(level_win)"});
  EXPECT_EQ(info().currLevel(), 6);
  EXPECT_EQ(info().playerLevel(), player + 1);
  EXPECT_EQ(info().TodayLevels(), 3);
  EXPECT_EQ(MyGameManager::Instance().levelConfig, info().GetLevelConfig(6));
  EXPECT_FALSE(Open("HongBaoNewView"));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_TRUE(host->CallsTo("showRwAd").empty());
}

TEST_F(LevelEnvelope, GivingItUpOnALevelThePacingSparesAsksForNoInterstitial) {
  MyGameManager::Instance().OnWinPacing("10#3");
  // Guards the set-up: were level 5 due an interstitial, the empty showIntAd list below would not
  // be the result to expect.
  ASSERT_FALSE(MyGameManager::Instance().HaveWinIntAd(5));
  ui().ShowWind("HongBaoNewView");
  ASSERT_TRUE(Tap("HongBaoNewView", "btnClose"));
  EXPECT_TRUE(host->CallsTo("showIntAd").empty());
  EXPECT_EQ(info().currLevel(), 6);
}

}  // namespace
