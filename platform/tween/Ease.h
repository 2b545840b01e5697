// tween::Ease: the easing curves a tween can follow. Evaluate maps the normalised time t in
// [0, 1] to a progress; every curve answers 0 at t = 0 and 1 at t = 1, and the back and elastic
// curves overshoot in between. OutQuad is the default of every new tween.
#pragma once

#include <string_view>

namespace tween {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t outside [0, 1] is clamped first.
float Evaluate(Ease ease, float t);

// "OutQuad" and so on; an unknown value answers "Unknown".
std::string_view Name(Ease ease);

}  // namespace tween
