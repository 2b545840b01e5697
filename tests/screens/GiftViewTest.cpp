/*
 * Checks the screen that offers a skin the player lacks. Each test first owns everything except a
 * named item, so the offer is certain, then shows the window and accepts or declines. Only a
 * completed video unlocks; a closed one leaves the offer open. Calls to the host are compared to
 * see that the closing steps ran once.
 */
#include "game/screens/GiftView.h"
#include "tests/screens/ScreensFixture.h"

namespace {

class GiftViewTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The fixture stands in for the gift screen on behalf of the win screen's tests.
    UiClassRegistry::Register<GiftView>("GiftView");
  }

  GiftView& gift() { return Window<GiftView>("GiftView"); }
  // Owns every rope and pin skin but the ones named (-1: none).
  static void OwnAllBut(int rope, int pin) {
    // Leaving out one index makes that item the only possible offer. With -1 no index matches and
    // the whole kind is owned.
    for (int i = 0; i < GiftView::kRopes; ++i)
      if (i != rope) info().UnlockSkin(i);
    for (int i = 0; i < GiftView::kPins; ++i)
      if (i != pin) info().UnlockPin(i);
  }
};

struct GiftCase {
  int rope;  // the one rope skin missing, or -1
  int pin;   // the one pin skin missing, or -1
  bool isSkin;
  int id;
  const char* picture;
};

// Joins the fixture's helpers with the case table, so each case runs on a fresh fixture.
class GiftOfferTest : public GiftViewTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(GiftOfferTest, OffersTheMissingItemWithItsPicture) {
  const GiftCase& c = GetParam();
  OwnAllBut(c.rope, c.pin);
  Show("GiftView");
  ASSERT_TRUE(Open("GiftView"));
  EXPECT_EQ(gift().isSkin, c.isSkin);
  EXPECT_EQ(gift().id, c.id);
  EXPECT_EQ(gift().Ldr("loderGift").Url(), c.picture);
  EXPECT_TRUE(Shown("GiftView", "groupGet"));
  EXPECT_FALSE(Shown("GiftView", "groupGoOn"));
  EXPECT_FALSE(Shown("GiftView", "btnNo"));
  // The decline button appears after three seconds: hidden at 2.9, shown at 2.9 + 0.2 = 3.1.
  Advance(2.9f);
  EXPECT_FALSE(Shown("GiftView", "btnNo"));
  Advance(0.2f);
  EXPECT_TRUE(Shown("GiftView", "btnNo"));
}

// Picture names count from 1 and ids from 0, so rope 4 uses rope_5 and pin 1 uses pin_2.
INSTANTIATE_TEST_SUITE_P(Items, GiftOfferTest,
                         ::testing::Values(GiftCase{4, -1, true, 4, "ui://MainPanel/rope_5"},
                                           GiftCase{1, -1, true, 1, "ui://MainPanel/rope_2"},
                                           GiftCase{-1, 1, false, 1, "ui://MainPanel/pin_2"},
                                           GiftCase{-1, 5, false, 5, "ui://MainPanel/pin_6"}));

TEST_F(GiftViewTest, APlayerOwningEverythingNeverSeesIt) {
  OwnAllBut(-1, -1);
  Show("GiftView");
  EXPECT_FALSE(Open("GiftView"));
  // The window closes without the host calls that follow a real offer.
  EXPECT_EQ(host->CountOf("showMessageAd"), 0u);
  EXPECT_EQ(host->CountOf("hideBanner"), 0u);
}

TEST_F(GiftViewTest, TakingItUnlocksAndWearsItAfterTheVideo) {
  OwnAllBut(3, -1);
  Show("GiftView");
  ASSERT_TRUE(Tap("GiftView", "btnGet"));
  EXPECT_EQ(CallsOf("showRwAd"), std::vector<std::string>{"(skin_video)"});
  EXPECT_TRUE(Open("GiftView"));
  // The request alone must unlock nothing, or closing the video would still give the skin.
  EXPECT_FALSE(info().HaveSkin(3));

  Ad("AdCompleteCallback");
  EXPECT_TRUE(info().HaveSkin(3));
  // The new skin is also put on, not just added.
  EXPECT_EQ(info().currSkin(), 3);
  EXPECT_FALSE(Open("GiftView"));
  EXPECT_EQ(CallsOf("showMessageAd"), std::vector<std::string>{"(msg, 0, 0)"});
  EXPECT_EQ(host->CountOf("hideBanner"), 1u);
}

TEST_F(GiftViewTest, DecliningUnlocksNothing) {
  OwnAllBut(-1, 2);
  Show("GiftView");
  ASSERT_TRUE(Tap("GiftView", "btnGet"));
  Ad("AdCloseCallback");
  EXPECT_TRUE(Open("GiftView"));
  // The wait brings up the decline button, which cannot be tapped before.
  Advance(3.1f);
  ASSERT_TRUE(Tap("GiftView", "btnNo"));
  EXPECT_FALSE(Open("GiftView"));
  EXPECT_FALSE(info().HavePin(2));
  // Pin 0 is still worn, so the declined item was not put on either.
  EXPECT_EQ(info().currPin(), 0);
  EXPECT_EQ(CallsOf("showMessageAd"), std::vector<std::string>{"(msg, 0, 0)"});
  EXPECT_EQ(host->CountOf("hideBanner"), 1u);
}

}  // namespace
