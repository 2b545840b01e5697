// rope::testing::HashPositions: every particle position of a solver, bit for bit, in one FNV-1a
// hash. The golden scene and the replays that must match across platforms compare these.
#pragma once

#include <cstdint>
#include <cstring>

#include <glm/vec3.hpp>

#include "platform/rope/Solver.h"

namespace rope::testing {

inline constexpr std::uint64_t kHashBasis = 1469598103934665603ull;

// Continues from `h`, so several solvers can go into one hash.
inline std::uint64_t HashPositions(const Solver& solver, std::uint64_t h = kHashBasis) {
  for (int i = 0; i < solver.ParticleCapacity(); ++i) {
    const glm::vec3 p = solver.Position(i);
    std::uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    for (const std::uint32_t b : bits)
      h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

}  // namespace rope::testing
