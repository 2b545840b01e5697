// Shared set-up for the sign-in, lucky-wheel and rain suites: the award fixture with the
// clock set to a known moment, the pig award as a stand-in (its own suite checks it), fixed
// seeds for every fresh generator and whole frames (the engine's frame clock and the tweens).
#pragma once

#include <cstdint>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/engine/Time.h"
#include "tests/rewards/RewardsFixture.h"

inline constexpr char kAcquirePigView[] = "AcquirePigView";
using PigStandIn = StandInView<kAcquirePigView>;

class FeaturesTest : public RewardsTest {
 protected:
  static platform::DateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
    return platform::DateTime::FromCivil(y, mo, d, h, mi, s);
  }
  static inline const platform::DateTime kStart = platform::DateTime::FromCivil(2026, 3, 10, 9, 0);

  void SetUp() override {
    platform::Clock::Set(kStart);
    seed_ = 1;
    platform::Random::SetFreshSeedSource([this] { return seed_++; });
    RewardsTest::SetUp();
    PigStandIn::shows = 0;
    UiClassRegistry::Register<PigStandIn>(kAcquirePigView);
    engine::Time::Reset();
  }
  void TearDown() override {
    RewardsTest::TearDown();
    platform::Random::SetFreshSeedSource(nullptr);
    platform::Clock::UseSystem();
  }

  // Frames at 60 a second: the frame clock the game reads, then the tweens.
  static void Frames(int n) {
    constexpr float kDt = 1.0f / 60.0f;
    for (int k = 0; k < n; ++k) {
      engine::Time::BeginFrame(kDt);
      tween::Default().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
    }
  }
  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

  // The next fresh generators take seeds from here on.
  void NextSeed(std::uint64_t seed) { seed_ = seed; }

 private:
  std::uint64_t seed_ = 1;
};
