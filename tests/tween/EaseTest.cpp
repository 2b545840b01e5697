/*
 * Pins down the easing curves as pure functions from progress to eased value. One test sweeps the
 * listed curves for shared rules: exact ends, clamping outside 0 to 1, no jumps and a known name.
 * The others fix single values, the overshoot of the back and elastic curves, and the default that
 * tweens get when no ease is set.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tween::Ease;
using tween::Evaluate;

// A curve that is not in this list gets none of the sweep's checks, so a new one has to be added
// here by hand.
constexpr Ease kAll[] = {Ease::Linear,     Ease::InSine,     Ease::OutSine,    Ease::InOutSine,
                         Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,
                         Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,
                         Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,   Ease::InOutQuint,
                         Ease::InExpo,     Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
                         Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,     Ease::OutBack,
                         Ease::InOutBack,  Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
                         Ease::InBounce,   Ease::OutBounce,  Ease::InOutBounce};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndStaysContinuous) {
  for (Ease e : kAll) {
    SCOPED_TRACE(std::string(tween::Name(e)));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // Clamped outside [0, 1].
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    // No jumps: neighbouring samples stay close (elastic curves move fastest).
    float prev = Evaluate(e, 0.0f);
    for (int i = 1; i <= 1000; ++i) {
      const float v = Evaluate(e, static_cast<float>(i) / 1000.0f);
      // Progress moves by 0.001 per step, so the limit of 0.05 allows a slope of about 50: room
      // for the elastic curves, but not for a break between two pieces of a curve.
      EXPECT_LT(std::abs(v - prev), 0.05f) << "at step " << i;
      prev = v;
    }
    EXPECT_NE(tween::Name(e), "Unknown");
  }
}

struct Midpoint {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KnownMidpoints) {
  const Midpoint cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::InBounce, 0.5f, 0.234375f},  {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutBack, 0.5f, 0.5f},      {Ease::OutExpo, 0.5f, 0.96875f},
  };
  for (const auto& c : cases) {
    // OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75. OutBounce at 1 / 2.75 is where its first two arcs
    // meet, so it reaches 1 there, and InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << tween::Name(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, BackAndElasticOvershoot) {
  // Values may leave the range 0 to 1 in mid-course; only progress is clamped, so clamping the
  // result would break these curves.
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);
}

TEST(EaseTest, DefaultIsOutQuad) {
  EXPECT_EQ(tween::kDefaultEase, Ease::OutQuad);
}

}  // namespace
