/*
 * Builds tweens on the default engine from a getter, a setter, an end value and a duration. The
 * object tweens capture their object by reference and pass through Tie, which binds them to its
 * lifetime; TweenValue has no object and stays unbound.
 */
#include "platform/uikit/UiTween.h"

#include <glm/vec2.hpp>

#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Object.h"

namespace uikit {

namespace {

// The link to Life matters for memory as well as for tidiness: the getters and setters hold a
// plain reference to the object, so the tween must end with it.
tween::Tween Tie(tween::Tween t, Object& o) {
  return t.SetTarget(&o).SetLink(o.Life());
}

}  // namespace

// Both axes run as one vector, so they share one handle and one ease, and SetXY receives them
// together.
tween::Tween TweenMove(Object& o, Vec2 to, float duration) {
  return Tie(tween::Default().To<glm::vec2>([&o] { return glm::vec2(o.X(), o.Y()); },
                                            [&o](glm::vec2 v) { o.SetXY(v.x, v.y); },
                                            glm::vec2(to.x, to.y), duration),
             o);
}

// Touches one axis only, so it can run beside TweenMoveY with a different duration or ease.
tween::Tween TweenMoveX(Object& o, float to, float duration) {
  return Tie(tween::Default().To<float>([&o] { return o.X(); }, [&o](float v) { o.SetX(v); }, to,
                                        duration),
             o);
}

tween::Tween TweenMoveY(Object& o, float to, float duration) {
  return Tie(tween::Default().To<float>([&o] { return o.Y(); }, [&o](float v) { o.SetY(v); }, to,
                                        duration),
             o);
}

tween::Tween TweenScale(Object& o, Vec2 to, float duration) {
  return Tie(tween::Default().To<glm::vec2>([&o] { return glm::vec2(o.ScaleX(), o.ScaleY()); },
                                            [&o](glm::vec2 v) { o.SetScale(v.x, v.y); },
                                            glm::vec2(to.x, to.y), duration),
             o);
}

tween::Tween TweenRotate(Object& o, float to, float duration) {
  return Tie(tween::Default().To<float>([&o] { return o.Rotation(); },
                                        [&o](float v) { o.SetRotation(v); }, to, duration),
             o);
}

tween::Tween TweenFade(Object& o, float to, float duration) {
  return Tie(tween::Default().To<float>([&o] { return o.Alpha(); },
                                        [&o](float v) { o.SetAlpha(v); }, to, duration),
             o);
}

// The start is the captured from, not a value read from elsewhere. Whatever onValue captures must
// outlive the tween unless the caller links it.
tween::Tween TweenValue(float from, float to, float duration, std::function<void(float)> onValue) {
  return tween::Default().To<float>([from] { return from; },
                                    [f = std::move(onValue)](float v) {
                                      // An empty onValue is allowed; the tween then only passes
                                      // time.
                                      if (f) f(v);
                                    },
                                    to, duration);
}

}  // namespace uikit
