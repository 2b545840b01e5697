/*
 * Plays the box window through the screens fixture: taps, ad callbacks and clock advances go in,
 * and visibility, text, gold, keys and open windows are checked afterwards. One of three boxes
 * holds a stand and the other two pay gold, so tests ask the window which is which after it is
 * shown. Opening a box costs a key; with none left, a completed video stands in for it. Gold won
 * adds up in the window's running total, which the final video can pay once more before the win
 * screen takes over.
 */
#include "game/screens/BoxView.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class BoxViewTest : public ScreensTest {
 protected:
  BoxView& box() { return Window<BoxView>("BoxView"); }
  // A box other than the skin box.
  int CashBox() { return box().curBoxId == 0 ? 2 : 1; }
  // The window's index counts from 0 and the buttons from 1. With curBoxId 0 the skin box is
  // button 1 and the cash box picked is 2; with curBoxId 2 they are 3 and 1.
  int SkinBox() { return box().curBoxId + 1; }
  static std::string N(const char* name, int i) { return name + std::to_string(i); }
  const std::string& PrizeUrl(int i) { return box().Ldr(N("loder", i)).Url(); }

  // Sets the key count to one, not adds one, so the tap opens the box without a video whatever
  // earlier steps left. A failed assertion here ends only this helper, and the calling test runs
  // on.
  void OpenWithKey(int i) {
    info().keys(1);
    ASSERT_TRUE(Tap("BoxView", N("btn", i)));
  }
};

// The first showing leaves a box open and gold won, so the second proves that the state is reset.
TEST_F(BoxViewTest, EachShowingClosesTheBoxesAndDrawsTheSkinBox) {
  info().keys(1);
  Show("BoxView");
  OpenWithKey(CashBox());
  ui().CloseWind("BoxView");

  Show("BoxView");
  EXPECT_GE(box().curBoxId, 0);
  EXPECT_LE(box().curBoxId, 2);
  EXPECT_EQ(box().openNum, 0);
  EXPECT_EQ(box().allGolds, 0);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Shown("BoxView", N("btn", i)));
    EXPECT_TRUE(Touchable("BoxView", N("btn", i)));
    for (const char* piece : {"imgOpen", "imgGlow", "loder", "txt", "imgVideo"})
      EXPECT_FALSE(Shown("BoxView", N(piece, i))) << piece;
  }
  EXPECT_FALSE(Shown("BoxView", "addKeyGroup"));
  EXPECT_FALSE(Shown("BoxView", "allGroup"));
}

TEST_F(BoxViewTest, WithoutAKeyTheVideoOpensThePressedBox) {
  info().keys(0);
  info().Golds(1.0f);
  Show("BoxView");
  const int pressed = CashBox();
  ASSERT_TRUE(Tap("BoxView", N("btn", pressed)));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(key_video)"});
  EXPECT_EQ(Events("(key, 5)"), 1);
  EXPECT_TRUE(Shown("BoxView", N("btn", pressed))) << "still closed until the video completes";

  Ad("AdCompleteCallback");
  EXPECT_EQ(box().videoId, -1);
  // The key earned by this video goes straight into the pressed box, unlike the one from btnGet
  // below, which stays at 1.
  EXPECT_EQ(info().keys(), 0);
  EXPECT_EQ(box().openNum, 1);
  EXPECT_FALSE(Shown("BoxView", N("btn", pressed)));
  EXPECT_TRUE(Shown("BoxView", N("imgOpen", pressed)));
  EXPECT_TRUE(Shown("BoxView", N("imgGlow", pressed)));
  EXPECT_EQ(PrizeUrl(pressed), "ui://MainPanel/coins03");
  const int amount = box().allGolds;
  EXPECT_GE(amount, 50);
  EXPECT_LE(amount, 149);
  EXPECT_EQ(Text("BoxView", N("txt", pressed)), std::to_string(amount));
  EXPECT_FLOAT_EQ(info().Golds(), 1.0f + static_cast<float>(amount));

  // The next box needs a key again: the offer shows and the closed boxes carry the badge.
  EXPECT_TRUE(Shown("BoxView", "addKeyGroup"));
  EXPECT_FALSE(Shown("BoxView", "haveKey"));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(Shown("BoxView", N("imgVideo", i)), i != pressed) << i;
  EXPECT_FALSE(Shown("BoxView", "btnNo"));
  Advance(3.05f);
  EXPECT_TRUE(Shown("BoxView", "btnNo"));

  // A key from the offer's button is kept until a box is pressed.
  ASSERT_TRUE(Tap("BoxView", "btnGet"));
  Ad("AdCompleteCallback");
  EXPECT_EQ(info().keys(), 1);
  EXPECT_TRUE(Shown("BoxView", "haveKey"));
  EXPECT_FALSE(Shown("BoxView", "addKeyGroup"));
  EXPECT_EQ(box().openNum, 1);
}

TEST_F(BoxViewTest, TheSkinBoxHoldsAStandThePlayerLacks) {
  // With index 3 the only stand missing, the draw has one possible result; picture names count
  // from 1, hence gang_4.
  for (int i = 0; i < BoxView::kStands; ++i)
    if (i != 3) info().UnlockGang(i);
  info().Golds(0.0f);
  Show("BoxView");
  OpenWithKey(SkinBox());
  EXPECT_TRUE(info().HaveGang(3));
  EXPECT_EQ(PrizeUrl(SkinBox()), "ui://MainPanel/gang_4");
  EXPECT_FALSE(Shown("BoxView", N("txt", SkinBox())));
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);

  // Owning every stand, the skin box is empty.
  ui().CloseWind("BoxView");
  // The skin box may move on a new showing, so SkinBox() is asked again from here on.
  Show("BoxView");
  OpenWithKey(SkinBox());
  EXPECT_TRUE(Shown("BoxView", N("imgOpen", SkinBox())));
  EXPECT_EQ(PrizeUrl(SkinBox()), "");
  EXPECT_EQ(box().allGolds, 0);
  EXPECT_FLOAT_EQ(info().Golds(), 0.0f);
}

TEST_F(BoxViewTest, AfterTheThirdBoxTheDoubleVideoPaysTheTotalAgain) {
  info().Golds(0.0f);
  Show("BoxView");
  OpenWithKey(1);
  OpenWithKey(2);
  EXPECT_FALSE(Shown("BoxView", "allGroup"));
  Advance(1.0f);
  OpenWithKey(3);
  EXPECT_EQ(box().openNum, 3);
  EXPECT_TRUE(Shown("BoxView", "allGroup"));
  // The leave button keeps the fade the second box started.
  EXPECT_FALSE(Shown("BoxView", "btnNo"));
  // 1.0 s before the third box plus 2.05 s here makes 3.05 s since the second; a fade restarted by
  // the third box would still hide the button.
  Advance(2.05f);
  EXPECT_TRUE(Shown("BoxView", "btnNo"));
  const int total = box().allGolds;
  // Two cash boxes at 50 to 149 each give 100 to 298; the skin box adds no gold.
  EXPECT_GE(total, 100);
  EXPECT_LE(total, 298);
  EXPECT_FLOAT_EQ(info().Golds(), static_cast<float>(total));

  ASSERT_TRUE(Tap("BoxView", "btnDouble"));
  // Closing the video early pays nothing and keeps the window open, so the button can be tapped
  // again.
  Ad("AdCloseCallback");
  EXPECT_TRUE(Open("BoxView"));
  EXPECT_FLOAT_EQ(info().Golds(), static_cast<float>(total));

  ASSERT_TRUE(Tap("BoxView", "btnDouble"));
  EXPECT_EQ(CallsOf("showRwAd").back(), "(box_fb_video)");
  Ad("AdCompleteCallback");
  EXPECT_FLOAT_EQ(info().Golds(), static_cast<float>(2 * total));
  EXPECT_FALSE(Open("BoxView"));
  EXPECT_TRUE(Open("WinView"));
}

TEST_F(BoxViewTest, BothLeaveButtonsHandOverToTheWinScreen) {
  for (const char* button : {"btnNo", "btnClose"}) {
    SCOPED_TRACE(button);
    Show("BoxView");
    ASSERT_TRUE(Tap("BoxView", button));
    EXPECT_FALSE(Open("BoxView"));
    EXPECT_TRUE(Open("WinView"));
    // Left open, the win screen would satisfy the second button's check by itself.
    ui().CloseWind("WinView");
  }
}

TEST_F(BoxViewTest, EveryBoxCarriesTheIdleEffectAndAnOpeningPuffsSmoke) {
  Show("BoxView");
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(box().Get<uikit::Graph>(N("holder", i)).HasHeld()) << i;
  pool::SpawnPool* effects = pool::PoolManager::Find("Effects");
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(effects->CountSpawned("effect_baoxiangxx"), 3);

  OpenWithKey(2);
  EXPECT_EQ(effects->CountSpawned("effect_yan"), 1);
  board().Seconds(2.1);
  EXPECT_EQ(effects->CountSpawned("effect_yan"), 0);
}

}  // namespace
