/*
 * Keeps the game clock in one shared state: BeginFrame advances it once per frame, and the getters
 * return that frame's values until the next call.
 */
#include "platform/engine/Time.h"

#include <algorithm>

namespace engine {

namespace {

struct State {
  float delta = 0.0f, unscaledDelta = 0.0f, scale = 1.0f;
  // Summed as doubles, since small steps added to a large float total would be lost.
  double time = 0.0, unscaledTime = 0.0;
  int frames = 0;
  int target = -1;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

float Time::deltaTime() {
  return S().delta;
}
float Time::unscaledDeltaTime() {
  return S().unscaledDelta;
}
float Time::timeScale() {
  return S().scale;
}
void Time::timeScale(float value) {
  // Negative values and NaN become 0, which stops scaled time.
  S().scale = value > 0.0f ? value : 0.0f;
}
float Time::time() {
  return static_cast<float>(S().time);
}
float Time::unscaledTime() {
  return static_cast<float>(S().unscaledTime);
}
double Time::timeAsDouble() {
  return S().time;
}
double Time::unscaledTimeAsDouble() {
  return S().unscaledTime;
}
int Time::frameCount() {
  return S().frames;
}
int Time::targetFrameRate() {
  return S().target;
}
void Time::targetFrameRate(int value) {
  S().target = value;
}

void Time::BeginFrame(double unscaledDelta) {
  State& s = S();
  // Negative steps count as 0 and long ones are cut for both clocks. At scale 0.5, a step of 0.02
  // adds 0.01 to time.
  const double dt = std::clamp(unscaledDelta, 0.0, static_cast<double>(maximumDeltaTime));
  s.unscaledDelta = static_cast<float>(dt);
  s.delta = static_cast<float>(dt * s.scale);
  s.unscaledTime += dt;
  s.time += dt * s.scale;
  ++s.frames;
}

void Time::Reset() {
  S() = State{};
}

}  // namespace engine
