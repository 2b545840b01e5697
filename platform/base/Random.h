// platform::Random: the game's pseudo-random generator (PCG32, the same sequence on every
// platform for a seed). Range(lo, hi) on ints excludes hi. Fresh() is "a new generator seeded
// from the clock"; tests and replays fix the seeds it takes with SetFreshSeedSource.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL);

  // Uniform in [lo, hi); answers lo when the range is empty.
  int Range(int lo, int hi);
  // Uniform in [lo, hi], both ends included, as float ranges are.
  float Range(float lo, float hi);
  // Uniform in [0, 1).
  double NextDouble();
  uint32_t NextUInt();

  uint64_t Seed() const { return seed_; }

  static Random Fresh();
  // The generator the game shares where it draws without one of its own.
  static Random& Shared();
  // nullptr restores seeding from the clock.
  static void SetFreshSeedSource(std::function<uint64_t()> source);

 private:
  uint64_t seed_;
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace platform
