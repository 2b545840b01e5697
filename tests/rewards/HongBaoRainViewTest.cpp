/*
 * Plays the envelope rain frame by frame on a fixed clock and fixed seeds, touching envelopes at
 * their place on screen. A showing runs through the intro, eight seconds of falling envelopes and
 * then the award window, which gets its amount through the shared game info. The window object
 * outlives its closing and is used again by the next show, so the tests keep reading the same
 * reference and check that its counters start afresh.
 */
#include "game/rewards/HongBaoRainView.h"

#include <string>
#include <vector>

#include "platform/base/Format.h"
#include "platform/engine/SceneLoader.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"
#include "platform/uikit/TextField.h"
#include "tests/rewards/FeaturesFixture.h"

namespace {

class Rain : public FeaturesTest {
 protected:
  HongBaoRainView& Show() {
    ui().ShowWind("HongBaoRainView");
    return Window<HongBaoRainView>("HongBaoRainView");
  }
  // Runs the intro out; the rain's clock starts with the next frame.
  void PastIntro(HongBaoRainView& rain) {
    // Bounded at 600 frames, ten seconds, so an intro that never ends fails the assertion below
    // instead of hanging the run.
    for (int f = 0; f < 600 && rain.Get("groupHint").Visible(); ++f)
      Frames(1);
    ASSERT_FALSE(rain.Get("groupHint").Visible());
  }
  // Touches the centre of an envelope as a finger would.
  static void Touch(uikit::Component& envelope) {
    const uikit::Rect r = envelope.WorldRect();
    uikit::testing::TapAt(uikit::Root::Main(), {r.x + r.width / 2, r.y + r.height / 2});
  }
  // The first envelope fully on screen and not caught yet.
  static uikit::Component* OnScreen(HongBaoRainView& rain) {
    for (uikit::Component* e : rain.Envelopes()) {
      // The child n0 is hidden once an envelope is caught, so its visibility tells the free ones
      // from those still falling after a catch.
      if (e->Y() > 260 && e->Y() < 1100 && e->GetChild("n0")->Visible()) return e;
    }
    return nullptr;
  }
  // The text of the last float added over the envelopes ("" when none).
  static std::string NewestFloat(HongBaoRainView& rain) {
    uikit::Component* pane = rain.ContentPane();
    // Walks from the last child down, so the newest float is met first; the leading plus sign sets
    // floats apart from the pane's other texts.
    for (int k = pane->NumChildren() - 1; k >= 0; --k) {
      if (auto* t = dynamic_cast<uikit::TextField*>(pane->GetChildAt(k)))
        if (!t->Text().empty() && t->Text()[0] == '+') return t->Text();
    }
    return "";
  }
};

TEST_F(Rain, AnIntroThenEightSecondsOfEnvelopesAtMostFortyAndNoCatchPaysNothing) {
  HongBaoRainView& rain = Show();
  EXPECT_TRUE(rain.Get("groupHint").Visible());
  EXPECT_FALSE(rain.Get("group2").Visible());
  EXPECT_EQ(rain.Txt("txtTime").Text(), "倒计时8秒");
  EXPECT_EQ(rain.Txt("txtNum").Text(), "已接到红包0个");
  PastIntro(rain);
  EXPECT_TRUE(rain.Get("group2").Visible());

  // At 60 frames a second the spawn tick comes every 11th frame.
  Frames(10);
  EXPECT_EQ(rain.hbn, 0);
  Frames(1);
  EXPECT_EQ(rain.hbn, 1);
  EXPECT_EQ(rain.Envelopes().size(), 1u);
  const uikit::Component& first = *rain.Envelopes().front();
  EXPECT_FLOAT_EQ(first.Y(), HongBaoRainView::kStartY);
  EXPECT_GE(first.X(), 0.0f);
  // With its left edge below 750 minus its width, an envelope never sticks out on the right.
  EXPECT_LT(first.X(), 750.0f - HongBaoRainView::kEnvelopeWidth);
  EXPECT_GE(first.Width(), 750.0f * 0.15f) << "big enough for a finger";
  EXPECT_EQ(rain.Txt("txtTime").Text(), "倒计时7秒");

  std::vector<std::string> shown;
  int lastCount = 1;
  // Eleven frames have run already, so after the step at f the rain is f + 1 frames old. The loop
  // stops at 478 frames, just short of the 480 that make eight seconds, and the three frames after
  // it carry the rain over its end.
  for (int f = 11; f < 8 * 60 - 2; ++f) {
    Frames(1);
    const std::string t = rain.Txt("txtTime").Text();
    // Keeps a text only when it changes, so the list shows the countdown's order and would reveal
    // a skipped second.
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    // Here 441 frames have run, and with a tick every 11 frames that makes 40 ticks.
    if (f == 440) lastCount = rain.hbn;  // 7.33 s
  }
  EXPECT_EQ(lastCount, 40);
  EXPECT_GT(rain.hbn, 40);
  EXPECT_EQ(shown, (std::vector<std::string>{"倒计时7秒", "倒计时6秒", "倒计时5秒", "倒计时4秒",
                                             "倒计时3秒", "倒计时2秒", "倒计时1秒", "倒计时0秒"}));
  // hbn goes on counting past forty, so the limit is checked on the envelopes themselves.
  EXPECT_LE(rain.Envelopes().size(), 40u);
  Frames(3);

  EXPECT_FALSE(Open("HongBaoRainView"));
  ASSERT_TRUE(Open("ObtainView"));
  EXPECT_EQ(info().currHongbaoType, 2);
  EXPECT_FLOAT_EQ(info().currHongbao, 0.0f);
  EXPECT_EQ(rain.num, 0);

  Seconds(HongBaoRainView::kFallSeconds + 0.1f);  // the last ones finish their fall
  EXPECT_TRUE(rain.Envelopes().empty());
}

TEST_F(Rain, OneCatchOrManyPayTheSameHalfEnvelope) {
  for (int catches : {1, 30}) {
    SCOPED_TRACE(catches);
    HongBaoRainView& rain = Show();
    PastIntro(rain);
    int caught = 0;
    std::vector<std::string> floats;
    // Leaves some frames beyond the eight seconds, but stops as soon as the rain closes itself.
    for (int f = 0; f < 8 * 60 + 5 && Open("HongBaoRainView"); ++f) {
      Frames(1);
      if (caught >= catches) continue;
      // At most one catch a frame; the envelope just touched is passed over next time because its
      // n0 is hidden.
      if (uikit::Component* e = OnScreen(rain)) {
        Touch(*e);
        ++caught;
        EXPECT_FALSE(e->GetChild("n0")->Visible());
        floats.push_back(NewestFloat(rain));
      }
    }
    ASSERT_EQ(caught, catches);
    EXPECT_EQ(rain.num, catches);
    EXPECT_TRUE(rain.haveClick);
    EXPECT_EQ(rain.Txt("txtNum").Text(), "已接到红包" + std::to_string(catches) + "个");
    ASSERT_TRUE(Open("ObtainView"));
    EXPECT_EQ(info().currHongbaoType, 2);
    EXPECT_GE(info().currHongbao, 0.01f);
    // Half of the grade's maximum is the ceiling, with a cent allowed for rounding, whether 1 or
    // 30 were caught.
    EXPECT_LE(info().currHongbao, info().gradeConfig->max / 2.0f + 0.01f);
    // The first catch floats what the rain pays; the others only count.
    EXPECT_EQ(floats.front(), "+" + platform::FormatTwoDecimals(info().currHongbao) + "元");
    for (std::size_t k = 1; k < floats.size(); ++k)
      EXPECT_EQ(floats[k], "+1");
    // The award must be closed and the last envelopes gone before the next pass, or its checks
    // would meet what this one left behind.
    ui().CloseWind("ObtainView");
    Seconds(HongBaoRainView::kFallSeconds + 0.1f);
  }
}

TEST_F(Rain, ACaughtEnvelopeCountsOnceHoweverOftenItIsTouchedAndShowsItsEffectWhileItFalls) {
  pool::SpawnPool& effects = pool::PoolManager::Get("Effects");
  // A prefab with nothing but a name is enough for the pool to spawn it and count it.
  effects.AddPrefab(std::make_shared<const engine::Prefab>(
      nlohmann::json::parse(R"({"name": "effect_hongbao"})"), "Prefabs/Effects/effect_hongbao"));
  HongBaoRainView& rain = Show();
  PastIntro(rain);
  uikit::Component* e = nullptr;
  while (e == nullptr && Open("HongBaoRainView")) {
    Frames(1);
    e = OnScreen(rain);
  }
  ASSERT_NE(e, nullptr);
  Touch(*e);
  EXPECT_EQ(rain.num, 1);
  Frames(2);
  Touch(*e);  // its rectangle still takes the touch
  Touch(*e);
  EXPECT_EQ(rain.num, 1);
  EXPECT_EQ(rain.Txt("txtNum").Text(), "已接到红包1个");
  EXPECT_EQ(effects.CountSpawned("effect_hongbao"), 1);
  EXPECT_TRUE(e->GetChildAs<uikit::Graph>("n1")->HasHeld());

  // Counted from a moment when the rain is already running, this outlasts both the remaining rain
  // and the fall of its last envelope.
  Seconds(HongBaoRainView::kRainSeconds + HongBaoRainView::kFallSeconds);
  EXPECT_TRUE(rain.Envelopes().empty());
  EXPECT_EQ(effects.CountSpawned("effect_hongbao"), 0);  // given back with its envelope
}

TEST_F(Rain, EveryShowStartsAFreshRain) {
  HongBaoRainView& rain = Show();
  PastIntro(rain);
  while (OnScreen(rain) == nullptr)
    Frames(1);
  Touch(*OnScreen(rain));
  Seconds(8.1f);
  ASSERT_TRUE(Open("ObtainView"));
  ui().CloseWind("ObtainView");

  // No frame runs between this show and the checks, so the counters must be reset by the showing
  // itself.
  Show();
  EXPECT_EQ(rain.num, 0);
  EXPECT_EQ(rain.hbn, 0);
  EXPECT_FALSE(rain.haveClick);
  EXPECT_EQ(rain.Txt("txtNum").Text(), "已接到红包0个");
  EXPECT_TRUE(rain.Get("groupHint").Visible());
  PastIntro(rain);
  Seconds(8.1f);
  // The first rain had a catch and this one has none, so zero also shows that the earlier payout
  // was not carried over.
  EXPECT_FLOAT_EQ(info().currHongbao, 0.0f);
}

}  // namespace
