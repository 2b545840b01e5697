/*
 * Turns a tween's normalised time into progress with one formula per curve. Evaluate clamps the
 * time, answers both ends itself and then picks the curve. The power curves share In, Out and
 * InOut with an exponent n, and the three bounce curves are built on OutBounce. Nothing here keeps
 * state, so calls need no order.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Math.h"

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets the overshoot: InBack dips to about -0.1 near t = 0.42, and OutBack peaks at about 1.1.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas that meet at 1, at t = 1/d, 2/d and 2.5/d; they join there because n is d
// squared. The later three bottom out at 0.75, 0.9375 and 0.984375. At t = 0.5 the second one
// gives about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i)
    r *= t;
  return r;
}

float In(float t, int n) {
  return Pow(t, n);
}
// In mirrored in time and value: for n = 2, t = 0.5 gives 0.75 where In gives 0.25.
float Out(float t, int n) {
  return 1.0f - Pow(1.0f - t, n);
}
// In and Out, each squeezed into half the range and meeting at 0.5. For n = 2, t = 0.25 gives
// 0.125 and t = 0.75 gives 0.875.
float InOut(float t, int n) {
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The formulas rely on this range: t = 1.2 would put a negative number under the root in InCirc.
  t = std::clamp(t, 0.0f, 1.0f);
  // Exact endpoints for every curve, whatever rounding the formulas carry.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - platform::Cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return platform::Sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(platform::Cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return In(t, 2);
    case Ease::OutQuad:
      return Out(t, 2);
    case Ease::InOutQuad:
      return InOut(t, 2);
    case Ease::InCubic:
      return In(t, 3);
    case Ease::OutCubic:
      return Out(t, 3);
    case Ease::InOutCubic:
      return InOut(t, 3);
    case Ease::InQuart:
      return In(t, 4);
    case Ease::OutQuart:
      return Out(t, 4);
    case Ease::InOutQuart:
      return InOut(t, 4);
    case Ease::InQuint:
      return In(t, 5);
    case Ease::OutQuint:
      return Out(t, 5);
    case Ease::InOutQuint:
      return InOut(t, 5);
    case Ease::InExpo:
      // At t = 0 this would give 2^-10, about 0.001, so the curve needs the endpoint returns
      // above.
      return platform::Exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - platform::Exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? platform::Exp2(20.0f * t - 10.0f) / 2.0f
                      : (2.0f - platform::Exp2(-20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    // Both halves reach 0.5 in the middle, where u is 1 on the left and -1 on the right.
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: {
      // One swing of the sine takes 0.3 of t. The 10.75 offset puts the sine at -1 when t = 1, so
      // the curve arrives at 1.
      constexpr float c = 2.0f * kPi / 3.0f;
      return -platform::Exp2(10.0f * t - 10.0f) * platform::Sin((t * 10.0f - 10.75f) * c);
    }
    case Ease::OutElastic: {
      constexpr float c = 2.0f * kPi / 3.0f;
      return platform::Exp2(-10.0f * t) * platform::Sin((t * 10.0f - 0.75f) * c) + 1.0f;
    }
    case Ease::InOutElastic: {
      // The 11.125 offset makes s equal -1 at t = 0.5, so both halves give 0.5 there.
      constexpr float c = 2.0f * kPi / 4.5f;
      const float s = platform::Sin((20.0f * t - 11.125f) * c);
      return t < 0.5f ? -(platform::Exp2(20.0f * t - 10.0f) * s) / 2.0f
                      : platform::Exp2(-20.0f * t + 10.0f) * s / 2.0f + 1.0f;
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by a value outside the enum, which is eased linearly.
  return t;
}

// The views point at string literals, so they stay valid for the whole program.
std::string_view Name(Ease ease) {
  switch (ease) {
    case Ease::Linear:
      return "Linear";
    case Ease::InSine:
      return "InSine";
    case Ease::OutSine:
      return "OutSine";
    case Ease::InOutSine:
      return "InOutSine";
    case Ease::InQuad:
      return "InQuad";
    case Ease::OutQuad:
      return "OutQuad";
    case Ease::InOutQuad:
      return "InOutQuad";
    case Ease::InCubic:
      return "InCubic";
    case Ease::OutCubic:
      return "OutCubic";
    case Ease::InOutCubic:
      return "InOutCubic";
    case Ease::InQuart:
      return "InQuart";
    case Ease::OutQuart:
      return "OutQuart";
    case Ease::InOutQuart:
      return "InOutQuart";
    case Ease::InQuint:
      return "InQuint";
    case Ease::OutQuint:
      return "OutQuint";
    case Ease::InOutQuint:
      return "InOutQuint";
    case Ease::InExpo:
      return "InExpo";
    case Ease::OutExpo:
      return "OutExpo";
    case Ease::InOutExpo:
      return "InOutExpo";
    case Ease::InCirc:
      return "InCirc";
    case Ease::OutCirc:
      return "OutCirc";
    case Ease::InOutCirc:
      return "InOutCirc";
    case Ease::InBack:
      return "InBack";
    case Ease::OutBack:
      return "OutBack";
    case Ease::InOutBack:
      return "InOutBack";
    case Ease::InElastic:
      return "InElastic";
    case Ease::OutElastic:
      return "OutElastic";
    case Ease::InOutElastic:
      return "InOutElastic";
    case Ease::InBounce:
      return "InBounce";
    case Ease::OutBounce:
      return "OutBounce";
    case Ease::InOutBounce:
      return "InOutBounce";
  }
  return "Unknown";
}

}  // namespace tween
