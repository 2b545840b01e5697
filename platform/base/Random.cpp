/*
 * Steps a 64-bit state and scrambles its old value into 32 bits, from which the integer and
 * floating ranges are derived. Fresh takes its seed from the installed source, or from the clock
 * when none is set. Shared is seeded once, on first use, so a source must be installed before that
 * to affect it.
 */
#include "platform/base/Random.h"

#include "platform/base/Clock.h"

namespace platform {
namespace {

std::function<uint64_t()>& SeedSource() {
  static std::function<uint64_t()> source;
  return source;
}

uint64_t ClockSeed() {
  // Mix in a counter so two generators made in the same millisecond still differ.
  static uint64_t counter = 0;
  uint64_t x =
      static_cast<uint64_t>(Clock::Now().Milliseconds()) + 0x9e3779b97f4a7c15ULL * ++counter;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

Random::Random(uint64_t seed) : seed_(seed) {
  // The increment must be odd for the state to run through its full period.
  inc_ = (seed << 1u) | 1u;
  NextUInt();
  state_ += seed;
  NextUInt();
}

uint32_t Random::NextUInt() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Lemire's unbiased bounded draw.
  uint64_t m = uint64_t{NextUInt()} * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    // threshold is 2^32 mod span, 4 for a span of 6; redrawing while low is under it leaves each
    // result equally many draws.
    const auto threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      m = uint64_t{NextUInt()} * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(lo + static_cast<int64_t>(m >> 32));
}

double Random::NextDouble() {
  return NextUInt() * (1.0 / 4294967296.0);
}

float Random::Range(float lo, float hi) {
  // Dividing by 2^32 - 1 lets the largest draw reach hi; NextDouble divides by 2^32 and stays
  // below 1.
  const double t = NextUInt() * (1.0 / 4294967295.0);
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
}

Random Random::Fresh() {
  return Random(SeedSource() ? SeedSource()() : ClockSeed());
}

Random& Random::Shared() {
  static Random shared = Fresh();
  return shared;
}

void Random::SetFreshSeedSource(std::function<uint64_t()> source) {
  SeedSource() = std::move(source);
}

}  // namespace platform
