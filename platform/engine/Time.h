// engine::Time: the frame clock the game reads. The runtime advances it once per frame:
// deltaTime = unscaledDeltaTime x timeScale, where the unscaled delta is capped at a third of
// a second so that a stall (a resume from the background) does not make one frame's motion
// explode. Headless runs advance exactly 1/60 s a frame, so every run can be replayed.
#pragma once

namespace engine {

class Time {
 public:
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;

  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void timeScale(float value);  // negative values are taken as 0
  // Seconds since the runtime started, scaled and unscaled.
  static float time();
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  // Frames begun so far; 1 during the first frame.
  static int frameCount();
  // Pacing of realtime runs; 0 or less means the default of 60.
  static int targetFrameRate();
  static void targetFrameRate(int value);
  static float fixedDeltaTime() { return 1.0f / 60.0f; }

  // --- runtime side ---
  static void BeginFrame(double unscaledDelta);
  static void Reset();
};

}  // namespace engine
