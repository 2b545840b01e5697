// UI tweens: move, scale, rotate and fade an object, or run a value, on the game's tween
// engine (tween::Default()). Each tween carries the object as its target (kill with
// tween::KillByTarget(&obj)) and dies silently with it. Chain .SetUnscaled() for tweens that
// run while the game's time scale is 0, and .SetEase / .OnComplete as usual.
#pragma once

#include <functional>

#include "platform/tween/Tween.h"
#include "platform/uikit/Geometry.h"

namespace uikit {

class Object;

tween::Tween TweenMove(Object& object, Vec2 to, float duration);
tween::Tween TweenMoveX(Object& object, float to, float duration);
tween::Tween TweenMoveY(Object& object, float to, float duration);
tween::Tween TweenScale(Object& object, Vec2 to, float duration);
tween::Tween TweenRotate(Object& object, float toDegrees, float duration);
tween::Tween TweenFade(Object& object, float toAlpha, float duration);
// From `from` to `to`; onValue sees every value. Tie it to an object with SetLink.
tween::Tween TweenValue(float from, float to, float duration, std::function<void(float)> onValue);

}  // namespace uikit
