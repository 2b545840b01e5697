/*
 * Checks the lucky wheel at two levels: its static rules for the draw, the prizes and the daily
 * windows are called with plain numbers, and whole spins are played on the screen with chosen
 * seeds, a set clock and scripted ads. A spin draws two numbers, turns them into a sector from 0
 * to 5, rotates the pan by sector x 60 + 1800 degrees and then opens the window of the prize, or
 * stays on the wheel if there is none. LuckyTimes decides between a free and a video spin,
 * PigTimes counts down to a forced pig, and LuckyData dates the last spin.
 */
#include "game/rewards/ZhuanpanView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/rewards/FeaturesFixture.h"

namespace {

using Wheel = ZhuanpanView;

class LuckyWheel : public FeaturesTest {
 protected:
  void SetUp() override {
    FeaturesTest::SetUp();
    UiClassRegistry::Register<ZhuanpanView>("ZhuanpanView");
  }
  ZhuanpanView& Show() {
    ui().ShowWind("ZhuanpanView");
    return Window<ZhuanpanView>("ZhuanpanView");
  }
  // A seed whose fresh generator gives the wanted sector for this kind of spin now.
  static std::uint64_t SeedFor(int sector, bool video) {
    const int grade = info().gradeConfig != nullptr ? info().gradeConfig->id : 0;
    // Tries seeds in turn with the wheel's own draw and prize functions. The result holds only for
    // the grade and PigTimes of this moment, so look the seed up right before the spin. A sector
    // that cannot come up, such as 4 at grade 8, fails the test.
    for (std::uint64_t s = 1; s < 10000; ++s) {
      platform::Random r(s);
      const Wheel::SpinDraw d = Wheel::Draw(r);
      const int got = video ? Wheel::VideoPrize(grade, info().PigTimes(), d.a, d.r)
                            : Wheel::FreePrize(grade, info().PigTimes(), d.a, d.r);
      if (got == sector) return s;
    }
    ADD_FAILURE() << "no seed gives sector " << sector;
    return 0;
  }
  // One spin of whichever kind is offered, paying `sector`, run to its end.
  void SpinTo(int sector) {
    // Spins alternate: an even count offers a free one, an odd count one for a video.
    const bool video = info().LuckyTimes() % 2 != 0;
    NextSeed(SeedFor(sector, video));
    ASSERT_TRUE(Tap("ZhuanpanView", video ? "btnVideo" : "btnFree"));
    if (video) Ad("AdCompleteCallback");
    Seconds(Wheel::kSpinSeconds + 0.1f);
  }
};

TEST(LuckyWheelPrizes, OddsFollowTheDrawAndTheForcedPig) {
  struct Case {
    int grade, pigTimes, a, r, free, video;
  };
  // The cases sit on the edges of the odds. A free spin pays an envelope for `a` up to 20 and
  // nothing from 21; a video spin pays a pig for 0 and 1 and an envelope from 2. `r` picks one of
  // the two sectors with the same prize, 2 adding 3 to the sector, so 1 becomes 4. A PigTimes of
  // exactly 1 forces sector 2 whatever was drawn, while 0 and below force nothing. Grade 8 comes
  // before all of this and gives only 0 or 3.
  const std::vector<Case> cases = {
      {3, 10, 0, 1, 1, 2},  {3, 10, 0, 2, 4, 5},  {3, 10, 1, 1, 1, 2},  {3, 10, 2, 1, 1, 1},
      {3, 10, 2, 2, 4, 4},  {3, 10, 20, 1, 1, 1}, {3, 10, 21, 1, 0, 1}, {3, 10, 21, 2, 3, 4},
      {3, 10, 99, 2, 3, 4}, {3, 1, 50, 1, 2, 2},  {3, 1, 0, 2, 2, 2},   {8, 1, 0, 1, 0, 0},
      {8, 10, 0, 2, 3, 3},  {8, 0, 99, 1, 0, 0},  {3, 0, 50, 1, 0, 1},  {3, -4, 1, 2, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grade " << c.grade << " pigTimes " << c.pigTimes << " a "
                                      << c.a << " r " << c.r);
    EXPECT_EQ(Wheel::FreePrize(c.grade, c.pigTimes, c.a, c.r), c.free);
    EXPECT_EQ(Wheel::VideoPrize(c.grade, c.pigTimes, c.a, c.r), c.video);
  }
}

TEST(LuckyWheelPrizes, TheDrawTakesBothEndsOfItsRanges) {
  std::set<int> as, rs;
  for (std::uint64_t s = 1; s <= 5000; ++s) {
    platform::Random r(s);
    const Wheel::SpinDraw d = Wheel::Draw(r);
    as.insert(d.a);
    rs.insert(d.r);
  }
  // A hundred different values with 0 lowest and 99 highest mean that no value in between is left
  // out.
  EXPECT_EQ(as.size(), 100u);
  EXPECT_EQ(*as.begin(), 0);
  EXPECT_EQ(*as.rbegin(), 99);
  EXPECT_EQ(rs, (std::set<int>{1, 2}));
}

// The pointer is at the top: a turn of n x 60 + 1800 degrees must bring sector n's label
// there, so the picture shows the prize that is paid.
TEST_F(LuckyWheel, ATurnToSectorNShowsSectorNsPrizeUnderThePointer) {
  ZhuanpanView& wheel = Show();
  auto* pan = dynamic_cast<uikit::Component*>(wheel.pan);
  ASSERT_NE(pan, nullptr);
  const char* const prizes[] = {"谢谢参与", "现金红包", "金猪", "谢谢参与", "现金红包", "金猪"};
  const float cx = pan->Width() / 2.0f, cy = pan->Height() / 2.0f;
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    // 1800 degrees are five full turns and do not change where the pan stops; only n x 60 does.
    const float turn = static_cast<float>(n * 60 + 1800);
    std::vector<std::string> onTop;
    for (int i = 0; i < pan->NumChildren(); ++i) {
      const auto* label = dynamic_cast<const uikit::TextField*>(pan->GetChildAt(i));
      if (label == nullptr) continue;
      // Where the label's centre stands once the pan has turned (clockwise, y down).
      const float dx = label->X() + label->Width() * 0.5f - cx;
      const float dy = label->Y() + label->Height() * 0.5f - cy;
      // With y pointing down, atan2(dx, -dy) is the clockwise angle from the top: a label straight
      // to the right gives 90. A label at 300 degrees, turned by 1860 for sector 1, ends at 2160,
      // which is six full turns, so it stands at the top.
      const float at = std::atan2(dx, -dy) * 180.0f / 3.14159265f + turn;
      const float fromTop = std::fmod(std::fmod(at, 360.0f) + 360.0f, 360.0f);
      // Thirty degrees to either side make up one sector, so exactly one label may be found there.
      if (fromTop < 30.0f || fromTop > 330.0f) onTop.push_back(label->Text());
    }
    EXPECT_EQ(onTop, (std::vector<std::string>{prizes[n]}));
  }
}

TEST(LuckyWheelWindows, ThreeWindowsADayStrictlyAfterNoonAndSix) {
  using platform::DateTime;
  struct Case {
    DateTime last, now;
    bool resets;
  };
  const auto at = [](int day, int h, int m) { return DateTime::FromCivil(2026, 3, day, h, m); };
  // The day is split at 12:00 and 18:00, and each of these minutes still belongs to the window
  // before it. So 11:50 to 12:00 resets nothing, but 12:00 to 12:30 does. A new date resets at any
  // hour, as from 8:00 to 8:00 the next day, and so does a last spin that was never set.
  const std::vector<Case> cases = {
      {at(10, 11, 50), at(10, 12, 0), false}, {at(10, 11, 50), at(10, 12, 1), true},
      {at(10, 12, 0), at(10, 12, 30), true},  {at(10, 12, 1), at(10, 18, 0), false},
      {at(10, 12, 1), at(10, 18, 1), true},   {at(10, 18, 30), at(10, 23, 59), false},
      {at(10, 18, 30), at(11, 0, 1), true},   {at(10, 8, 0), at(11, 8, 0), true},
      {at(10, 9, 0), at(10, 11, 59), false},  {DateTime::MinValue(), at(10, 9, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last.ToString() + " -> " + c.now.ToString());
    EXPECT_EQ(Wheel::WindowResets(c.last, c.now), c.resets);
  }
  // Seconds are dropped: 12:00:59 is still 12:00.
  EXPECT_FALSE(Wheel::WindowResets(at(10, 11, 50), DateTime::FromCivil(2026, 3, 10, 12, 0, 59)));
}

TEST_F(LuckyWheel, AFreshInstallOffersTenSpinsAFreeOneFirst) {
  ZhuanpanView& wheel = Show();
  // Ten less the spins taken; the other text is the PigTimes countdown. One spin brings them to 9
  // and 14.
  EXPECT_EQ(wheel.Txt("txtTimes").Text(), "10");
  EXPECT_EQ(wheel.Txt("txtTimes2").Text(), "15");
  EXPECT_TRUE(wheel.Btn("btnFree").Visible());
  EXPECT_FALSE(wheel.Btn("btnVideo").Visible());
  EXPECT_TRUE(wheel.Btn("btnFree").Touchable());
  EXPECT_FALSE(wheel.Btn("btnFree").Grayed());
}

TEST_F(LuckyWheel, AFreeSpinCountsTurnsToItsSectorAndAnEnvelopeComesBackHere) {
  Show();
  NextSeed(SeedFor(4, false));
  ASSERT_TRUE(Tap("ZhuanpanView", "btnFree"));
  ZhuanpanView& wheel = Window<ZhuanpanView>("ZhuanpanView");
  // The count, the countdown and the date change at the press, while the wheel is still turning,
  // and not when it stops.
  EXPECT_EQ(info().LuckyTimes(), 1);
  EXPECT_EQ(info().PigTimes(), 14);
  EXPECT_EQ(info().LuckyData(), kStart);
  EXPECT_EQ(wheel.Txt("txtTimes").Text(), "9");
  EXPECT_EQ(wheel.Txt("txtTimes2").Text(), "14");
  EXPECT_TRUE(wheel.Btn("btnVideo").Visible());  // the next spin needs a video
  EXPECT_FALSE(Tap("ZhuanpanView", "btnBack"));  // nothing is touchable while it turns
  EXPECT_EQ(CallsOf("umengOnEvent").front(), "(Turntable_AD)");

  // The two steps lie on either side of the end: 0.2 seconds before it the wheel is still open,
  // 0.1 after it the envelope has taken over.
  Seconds(Wheel::kSpinSeconds - 0.2f);
  EXPECT_TRUE(Open("ZhuanpanView"));
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(wheel.pan->Rotation(), 4 * 60 + 1800);
  EXPECT_FALSE(Open("ZhuanpanView"));
  ASSERT_TRUE(Open("ObtainView"));
  EXPECT_EQ(info().currHongbaoType, 4);
  EXPECT_GE(info().currHongbao, info().gradeConfig->min);
  EXPECT_TRUE(info().isPan);

  ASSERT_TRUE(Tap("ObtainView", "btnClose"));
  EXPECT_TRUE(Open("ZhuanpanView"));
  EXPECT_TRUE(wheel.Btn("btnVideo").Touchable());
  EXPECT_TRUE(wheel.Btn("btnBack").Touchable());
}

TEST_F(LuckyWheel, AVideoSpinTurnsOnlyOnceTheVideoIsWatched) {
  info().LuckyTimes(1);
  // A recent date keeps the count of 1; without it the show would open a new window and offer a
  // free spin.
  info().LuckyData(kStart.AddMinutes(-5));
  Show();
  NextSeed(SeedFor(5, true));
  ASSERT_TRUE(Tap("ZhuanpanView", "btnVideo"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(spcj_video)"});
  EXPECT_EQ(info().LuckyTimes(), 1);  // asking is not watching
  Ad("AdCloseCallback");
  Seconds(5.0f);
  EXPECT_EQ(info().LuckyTimes(), 1);
  EXPECT_EQ(info().PigTimes(), 15);

  ASSERT_TRUE(Tap("ZhuanpanView", "btnVideo"));
  Ad("AdCompleteCallback");
  EXPECT_EQ(info().LuckyTimes(), 2);
  Seconds(Wheel::kSpinSeconds + 0.1f);
  EXPECT_FALSE(Open("ZhuanpanView"));
  EXPECT_TRUE(Open("AcquirePigView"));
  EXPECT_EQ(PigStandIn::shows, 1);
}

TEST_F(LuckyWheel, TheFifteenthSpinSinceTheLastPigIsAPig) {
  // The countdown starts at 15 and loses one with each spin, so 1 marks the fifteenth.
  info().PigTimes(1);
  Show();
  for (int k = 0; k < 20; ++k) {  // whatever the generator says
    NextSeed(static_cast<std::uint64_t>(k) * 7919u + 1u);
    platform::Random r(static_cast<std::uint64_t>(k) * 7919u + 1u);
    const Wheel::SpinDraw d = Wheel::Draw(r);
    EXPECT_EQ(Wheel::FreePrize(3, 1, d.a, d.r), 2);
    EXPECT_EQ(Wheel::VideoPrize(3, 1, d.a, d.r), 2);
  }
  ASSERT_TRUE(Tap("ZhuanpanView", "btnFree"));
  EXPECT_EQ(info().PigTimes(), 0);
  Seconds(Wheel::kSpinSeconds + 0.1f);
  EXPECT_TRUE(Open("AcquirePigView"));
}

TEST_F(LuckyWheel, AtTheTopGradeNoSpinPaysAndTheCounterRunsPastTheForcedPig) {
  info().UpdateGrade(99.6f);
  ASSERT_EQ(info().gradeConfig->id, 8);
  // At a lower grade this would force a pig. Here the top grade wins, and four spins take the
  // counter from 1 to -3.
  info().PigTimes(1);
  ZhuanpanView& wheel = Show();
  for (int k = 0; k < 4; ++k) {
    const bool video = k % 2 != 0;
    NextSeed(static_cast<std::uint64_t>(100 + k));
    ASSERT_TRUE(Tap("ZhuanpanView", video ? "btnVideo" : "btnFree"));
    if (video) Ad("AdCompleteCallback");
    Seconds(Wheel::kSpinSeconds + 0.1f);
    ASSERT_TRUE(Open("ZhuanpanView"));
    // Takes the sector back out of the angle: 1980 - 1800 = 180, and 180 / 60 = 3.
    const int sector = static_cast<int>(wheel.pan->Rotation() - 1800.0f) / 60;
    EXPECT_TRUE(sector == 0 || sector == 3) << sector;
  }
  EXPECT_EQ(info().PigTimes(), -3);
  EXPECT_FALSE(Open("ObtainView"));
  EXPECT_FALSE(Open("AcquirePigView"));
}

TEST_F(LuckyWheel, AfterTheTenthSpinBothButtonsStayGreyedAndUntouchable) {
  info().UpdateGrade(99.6f);  // every spin lands on nothing and stays on the wheel
  // Leaves one free and one video spin, so both buttons are used before the limit of ten is
  // reached.
  info().LuckyTimes(8);
  info().LuckyData(kStart.AddMinutes(-1));
  ZhuanpanView& wheel = Show();
  SpinTo(0);
  EXPECT_EQ(info().LuckyTimes(), 9);
  EXPECT_TRUE(wheel.Btn("btnVideo").Touchable());
  SpinTo(3);
  EXPECT_EQ(info().LuckyTimes(), 10);
  EXPECT_EQ(wheel.Txt("txtTimes").Text(), "0");
  for (const char* name : {"btnVideo", "btnFree"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(wheel.Btn(name).Touchable());
    EXPECT_TRUE(wheel.Btn(name).Grayed());
  }
  EXPECT_FALSE(Tap("ZhuanpanView", "btnFree"));
  EXPECT_EQ(info().LuckyTimes(), 10);
  EXPECT_TRUE(wheel.Btn("btnBack").Touchable());

  ui().CloseWind("ZhuanpanView");
  Show();  // the same window: still spent
  EXPECT_FALSE(wheel.Btn("btnFree").Touchable());
  ASSERT_TRUE(Tap("ZhuanpanView", "btnBack"));
  EXPECT_FALSE(Open("ZhuanpanView"));
  EXPECT_EQ(MainStandIn::shows, 1);
}

TEST_F(LuckyWheel, ANewWindowGivesTheSpinsBackOnlyPastNoon) {
  info().LuckyTimes(10);
  info().LuckyData(FeaturesTest::At(2026, 3, 10, 11, 50));
  platform::Clock::Set(FeaturesTest::At(2026, 3, 10, 12, 0));
  ZhuanpanView& wheel = Show();
  EXPECT_EQ(info().LuckyTimes(), 10);
  EXPECT_TRUE(wheel.Btn("btnFree").Grayed());
  ui().CloseWind("ZhuanpanView");

  // One minute past noon opens the next window, and the show after it sets the count back to 0.
  platform::Clock::Set(FeaturesTest::At(2026, 3, 10, 12, 1));
  Show();
  EXPECT_EQ(info().LuckyTimes(), 0);
  EXPECT_EQ(wheel.Txt("txtTimes").Text(), "10");
  EXPECT_TRUE(wheel.Btn("btnFree").Touchable());
  EXPECT_FALSE(wheel.Btn("btnFree").Grayed());
}

TEST_F(LuckyWheel, PastMidnightTheCountIsKeptWithinTheLiveClocksDay) {
  // The app started before midnight and is still running the next morning.
  info().UpdateGrade(99.6f);  // spins that land on nothing stay on the wheel
  // `today` stays on the day of the start while the clock has moved to the next one. Spins dated
  // by `today` would look like yesterday's at each show and the count would drop to 0, so they
  // have to be dated by the live clock.
  info().today = FeaturesTest::At(2026, 3, 10, 23, 50);
  platform::Clock::Set(FeaturesTest::At(2026, 3, 11, 0, 10));
  Show();
  SpinTo(0);
  SpinTo(0);
  ASSERT_EQ(info().LuckyTimes(), 2);
  ui().CloseWind("ZhuanpanView");

  platform::Clock::Set(FeaturesTest::At(2026, 3, 11, 0, 20));
  Show();
  EXPECT_EQ(info().LuckyTimes(), 2);
}

}  // namespace
