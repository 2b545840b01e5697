/*
 * Checks the shop's rope, pin and stand tabs by tapping the real controls and reading back
 * ownership, gold, host calls and the pictures on show. Positions count from 0 and are shared by
 * the list, the ownership calls and the worn item. The last item of a tab is won by a video, while
 * the other locked ropes and pins can be won with gold in a random run. That run charges at the
 * tap but grants only after its pulses, so the cases step UI time in small amounts to see the
 * state in between.
 */
#include "game/screens/ShopView.h"

#include <algorithm>

#include "game/puzzle/CameraManager.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class ShopViewTest : public ScreensTest {
 protected:
  ShopView& shop() { return Window<ShopView>("ShopView"); }
  uikit::Component& Item(int i) {
    // A child of another type makes the reference cast throw std::bad_cast, which fails the test
    // rather than reading the wrong kind of object.
    return dynamic_cast<uikit::Component&>(*shop().Lst("list").GetChildAt(i));
  }
  std::string Picture(int i) {
    return dynamic_cast<uikit::Loader&>(*Item(i).GetChildByPath("n2")).Url();
  }
  bool Pitched(int i) { return Item(i).GetChildByPath("imgPitch")->IsShownHere(); }
  bool TapItem(int i) { return TapWindowListItem("ShopView", "list", i).reached; }
  // ASSERT_TRUE needs a void function, and a failure returns from this helper only, so the calling
  // test runs on.
  void OpenTab(const char* tab) { ASSERT_TRUE(Tap("ShopView", tab)); }
  bool OfferShown() { return Shown("ShopView", "n4") && Shown("ShopView", "n7"); }
};

TEST_F(ShopViewTest, TabsShowOwnedItemsWornMarkAndLockedIcons) {
  info().UnlockSkin(2);
  info().currSkin(2);
  Show("ShopView");
  EXPECT_EQ(Text("ShopView", "txtUnlock"), "2000");
  EXPECT_EQ(Text("ShopView", "txtVideo"), "800");
  EXPECT_EQ(shop().currSelectedIndex, 0);
  ASSERT_EQ(shop().Lst("list").NumItems(), 5);
  // An owned item shows its own picture, numbered one above its position: owned items 0 and 2 give
  // rope_1 and rope_3. Locked ones show the default icon, except the last, which shows the video
  // icon.
  const std::vector<std::string> ropes = {"ui://MainPanel/rope_1", "ui://MainPanel/iconDefult",
                                          "ui://MainPanel/rope_3", "ui://MainPanel/iconDefult",
                                          "ui://MainPanel/videoIcon"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Picture(i), ropes[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(Pitched(i), i == 2) << i;
  }

  // Pin 2 is locked: the worn rope 2 leaves no mark on it.
  OpenTab("btnPin");
  EXPECT_EQ(shop().currSelectedIndex, 1);
  ASSERT_EQ(shop().Lst("list").NumItems(), 6);
  EXPECT_EQ(Picture(0), "ui://MainPanel/pin_1");
  EXPECT_TRUE(Pitched(0));
  EXPECT_EQ(Picture(2), "ui://MainPanel/iconDefult");
  EXPECT_FALSE(Pitched(2));
  EXPECT_EQ(Picture(5), "ui://MainPanel/videoIcon");

  OpenTab("btnGang");
  ASSERT_EQ(shop().Lst("list").NumItems(), 7);
  // Exactly the tab opened last looks pressed; the two opened before it must have gone back up.
  for (const char* tab : {"btnRope", "btnPin", "btnGang"}) {
    const std::string look = shop().Btn(tab).GetController("button")->SelectedPage();
    EXPECT_EQ(look, tab == std::string("btnGang") ? "selected" : "up") << tab;
  }
  EXPECT_EQ(Picture(0), "ui://MainPanel/gang_1");
  EXPECT_EQ(Picture(6), "ui://MainPanel/videoIcon");
}

TEST_F(ShopViewTest, TheUnlockOfferHidesOnceATabIsComplete) {
  // All five, the video rope included: with only ropes 0 to 3 owned the offer still shows, as
  // NoCandidateCostsNothing checks.
  for (int i = 0; i < 5; ++i)
    info().UnlockSkin(i);
  Show("ShopView");
  EXPECT_FALSE(OfferShown());
  OpenTab("btnGang");  // the stands leave the offer as the tab before had it
  EXPECT_FALSE(OfferShown());
  // Pins are not complete, so this tab brings the offer back, and the stands then keep it shown.
  OpenTab("btnPin");
  EXPECT_TRUE(OfferShown());
  OpenTab("btnGang");
  EXPECT_TRUE(OfferShown());
}

TEST_F(ShopViewTest, TappingAnItemWearsItOrPlaysTheVideoForTheLastOne) {
  info().UnlockSkin(1);
  Show("ShopView");
  ASSERT_TRUE(TapItem(1));
  EXPECT_EQ(info().currSkin(), 1);
  EXPECT_TRUE(Pitched(1));
  EXPECT_FALSE(Pitched(0));

  OpenTab("btnGang");
  ASSERT_TRUE(TapItem(3));  // locked and not the video item
  EXPECT_FALSE(info().HaveGang(3));
  EXPECT_TRUE(CallsOf("showRwAd").empty());

  ASSERT_TRUE(TapItem(6));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(shop_skin_video)"});
  // The tap only asks for the video. Ownership, the new picture and the worn mark come with the
  // complete callback.
  EXPECT_FALSE(info().HaveGang(6));
  Ad("AdCompleteCallback");
  EXPECT_TRUE(info().HaveGang(6));
  EXPECT_EQ(info().currGang(), 6);
  EXPECT_EQ(Picture(6), "ui://MainPanel/gang_7");
  EXPECT_TRUE(Pitched(6));
  EXPECT_EQ(Events("(ad_appearanceu)"), 1);
  EXPECT_EQ(Events("(ad_appearancep)"), 1);

  // The day's second video unlock sends only the first event.
  OpenTab("btnPin");
  ASSERT_TRUE(TapItem(5));
  Ad("AdCompleteCallback");
  EXPECT_EQ(info().currPin(), 5);
  EXPECT_EQ(Events("(ad_appearanceu)"), 2);
  EXPECT_EQ(Events("(ad_appearancep)"), 1);
}

TEST_F(ShopViewTest, BelowThePriceTheUnlockOnlyPointsToTheVideo) {
  // Just 0.01 below the price of 2000, so the refusal is tested right at its edge.
  info().Golds(1999.99f);
  Show("ShopView");
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  EXPECT_FLOAT_EQ(info().Golds(), 1999.99f);
  EXPECT_EQ(info().HintGolds(), 0);
  EXPECT_TRUE(CallsOf("umengOnEvent").empty());
  // The video button swells and returns within about half a second: larger at 0.25 s, back to size
  // at 0.55 s.
  Advance(0.25f);
  EXPECT_GT(shop().Btn("btnVideo").ScaleX(), 1.0f);
  Advance(0.3f);
  EXPECT_FLOAT_EQ(shop().Btn("btnVideo").ScaleX(), 1.0f);
}

TEST_F(ShopViewTest, ARandomUnlockPaysAndRunsOverTheCandidates) {
  info().Golds(2500.0f);
  Show("ShopView");
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  // 2500 - 2000 = 500 is charged at the tap, and the hint counter falls by the same 2000, from 0
  // to -2000.
  EXPECT_FLOAT_EQ(info().Golds(), 500.0f);
  EXPECT_EQ(info().HintGolds(), -2000);
  EXPECT_EQ(Events("(random_U)"), 1);
  EXPECT_EQ(Events("(random_p)"), 1);
  // Sorted as a copy, because the order of currLockList is the order of the run and its last entry
  // is the winner.
  std::vector<int> candidates = shop().currLockList;
  std::sort(candidates.begin(), candidates.end());
  EXPECT_EQ(candidates, (std::vector<int>{1, 2, 3})) << "the video rope is not for sale";
  const int won = shop().currLockList.back();
  // The button stays locked during the run, so a second press cannot start another paid one.
  EXPECT_FALSE(Touchable("ShopView", "btnUnlock"));
  EXPECT_FALSE(info().HaveSkin(won));

  // Two pulses of half a second, then the last candidate is won and worn.
  Advance(0.25f);
  EXPECT_GT(Item(shop().currLockList[0]).ScaleX(), 1.0f);
  // This reaches 0.90 s, still inside the second pulse; the next step passes its end at 1.0 s and
  // reaches 1.05 s.
  Advance(0.65f);
  EXPECT_FALSE(info().HaveSkin(won));
  Advance(0.15f);
  EXPECT_TRUE(info().HaveSkin(won));
  EXPECT_EQ(info().currSkin(), won);
  EXPECT_TRUE(Pitched(won));
  EXPECT_TRUE(Touchable("ShopView", "btnUnlock"));
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(Item(i).ScaleX(), 1.0f) << i;
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(info().HaveSkin(i), i == won) << i;
}

TEST_F(ShopViewTest, ASingleCandidateIsUnlockedAtOnce) {
  // Owns pins 0, 1 and 3, which leaves 2 and 4 for gold and 5 for the video.
  for (int i = 0; i < 4; ++i)
    if (i != 2) info().UnlockPin(i);
  info().Golds(2000.0f);
  Show("ShopView");
  OpenTab("btnPin");
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  // Pins 2 and 4 are locked: two candidates, so one pulse first.
  EXPECT_FALSE(info().HavePin(2) || info().HavePin(4));
  Advance(0.55f);
  // Exactly one of the two was won, whichever the random order put last.
  ASSERT_NE(info().HavePin(2), info().HavePin(4));
  const int rest = info().HavePin(2) ? 4 : 2;
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);
  EXPECT_EQ(info().HintGolds(), 0) << "only the ropes lower the counter";

  // The first unlock spent everything, so the price is put back. With one candidate left there is
  // no pulse to wait for, and the checks follow without moving time.
  info().Golds(2000.0f);
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  EXPECT_TRUE(info().HavePin(rest));
  EXPECT_EQ(info().currPin(), rest);
  EXPECT_TRUE(Touchable("ShopView", "btnUnlock"));
}

// With nothing left to win, the press takes nothing and says so.
TEST_F(ShopViewTest, NoCandidateCostsNothing) {
  struct Case {
    const char* tab;
    bool pins;
    int owned;  // items 0..owned-1 owned; the video item stays locked
  };
  // Four of five ropes, then five of six pins: only the video item is locked, so the offer still
  // shows although gold can win nothing.
  for (const Case& c : {Case{"btnRope", false, 4}, Case{"btnPin", true, 5}}) {
    SCOPED_TRACE(c.tab);
    for (int i = 0; i < c.owned; ++i) {
      if (c.pins)
        info().UnlockPin(i);
      else
        info().UnlockSkin(i);
    }
    info().Golds(2400.0f);
    info().HintGolds(0);
    Show("ShopView");
    OpenTab(c.tab);
    EXPECT_TRUE(OfferShown());
    ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
    EXPECT_FLOAT_EQ(info().Golds(), 2400.0f);
    EXPECT_EQ(info().HintGolds(), 0);
    EXPECT_TRUE(Touchable("ShopView", "btnUnlock"));
    EXPECT_TRUE(Shown("ShopView", "txtTip"));
    EXPECT_EQ(Text("ShopView", "txtTip"), ShopView::kNothingToUnlock);
    Advance(2.1f);
    EXPECT_FALSE(Shown("ShopView", "txtTip"));
    // Closed so that the second pass opens the shop afresh.
    ui().CloseWind("ShopView");
  }
  EXPECT_FALSE(info().HaveSkin(4));
  EXPECT_FALSE(info().HavePin(5));
}

TEST_F(ShopViewTest, TheStandsTabChargesNothingAndTheGoldVideoPays) {
  info().Golds(3000.0f);
  Show("ShopView");
  OpenTab("btnGang");
  // On the stands tab the press is still reported as an event, but it takes no gold and unlocks
  // nothing.
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  EXPECT_FLOAT_EQ(info().Golds(), 3000.0f);
  EXPECT_EQ(Events("(random_U)"), 1);
  for (int i = 1; i < 7; ++i)
    EXPECT_FALSE(info().HaveGang(i)) << i;

  ASSERT_TRUE(Tap("ShopView", "btnVideo"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(shop_gold_video)"});
  Ad("AdCompleteCallback");
  // 3000 + 800, the amount txtVideo shows.
  EXPECT_FLOAT_EQ(info().Golds(), 3800.0f);
}

TEST_F(ShopViewTest, ClosingPlaysTheHideAnimationAndLeaves) {
  Show("ShopView");
  ASSERT_TRUE(Tap("ShopView", "btnClose"));
  Advance(1.0f);
  EXPECT_FALSE(Open("ShopView"));
}

// Closed in the middle of its highlight run, a paid unlock is won there and then; nothing of
// the run comes back later to move the camera or lock the board.
TEST_F(ShopViewTest, ClosingDuringARandomUnlockFinishesItAndFreesTheBoard) {
  ASSERT_NE(CameraManager::Instance(), nullptr);
  info().Golds(2500.0f);
  Show("ShopView");
  ASSERT_TRUE(Tap("ShopView", "btnUnlock"));
  const int won = shop().currLockList.back();
  // Stops inside the first pulse, when the price is paid but the rope is not yet won.
  Advance(0.25f);
  ASSERT_FALSE(info().HaveSkin(won));
  ASSERT_TRUE(Tap("ShopView", "btnClose"));
  EXPECT_TRUE(info().HaveSkin(won));
  EXPECT_EQ(info().currSkin(), won);
  EXPECT_FLOAT_EQ(info().Golds(), 500.0f);
  // Longer than the whole run of 1.0 s, so any step left over from it would have fired by now.
  Advance(3.0f);
  EXPECT_FALSE(Open("ShopView"));
  EXPECT_FALSE(session().handleControl->isMoving) << "the handles stay free";
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(info().HaveSkin(i), i == won) << i;

  Show("ShopView");
  // The reopened shop must not keep the locked button or an item left enlarged by the broken-off
  // pulse.
  EXPECT_TRUE(Touchable("ShopView", "btnUnlock"));
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(Item(i).ScaleX(), 1.0f) << i;
}

}  // namespace
