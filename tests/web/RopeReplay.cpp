// rope_replay: the rope solver's three-rope scene (the one the golden hash holds) driven for
// 300 steps by arithmetic alone, printing a hash of every particle every 50 steps, and first a
// hash of platform::Sin, Cos and Exp2 over many inputs. Built for the desktop and for the web,
// its two outputs must be the same to the bit: the solver calls no libm function whose last
// bit differs between them, and our own functions promise the same bits everywhere. The driver
// is a triangle wave, not std::sin, whose last bit differs between the platforms.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/base/Math.h"
#include "platform/rope/Solver.h"
#include "tests/rope/PositionHash.h"
#include "tests/rope/RopeScene.h"

namespace {

using namespace rope;
using rope::testing::AddRope;

constexpr float kDt = 1.0f / 60.0f;

std::uint64_t Mix(std::uint64_t h, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ bits) * 1099511628211ull;
}

std::uint64_t HashMath() {
  std::uint64_t h = 1469598103934665603ull;
  for (int i = -50000; i <= 50000; ++i) {
    const float x = static_cast<float>(i) * 0.00731f;
    h = Mix(Mix(Mix(h, platform::Sin(x)), platform::Cos(x)), platform::Exp2(x * 0.03f));
  }
  return h;
}

using rope::testing::HashPositions;

// Between -1 and 1 with period 2.
float Triangle(float x) {
  const float phase = x - 2.0f * static_cast<float>(static_cast<int>(x * 0.5f));
  return phase < 1.0f ? 2.0f * phase - 1.0f : 3.0f - 2.0f * phase;
}

}  // namespace

int main() {
  std::printf("math: %016llx\n", static_cast<unsigned long long>(HashMath()));
  Solver solver;
  solver.Ground({});
  auto a = AddRope(solver, {-1, 0.3f, 0}, {1, 0.05f, 0}, 30, 0.05f, 0, true, true);
  AddRope(solver, {0, 0.5f, -1}, {0, 0.05f, 1}, 30, 0.05f, 1, true, true, 2.3f);
  AddRope(solver, {-0.8f, 0.8f, -0.8f}, {0.8f, 0.8f, 0.8f}, 25, 0.04f, 2, false, false);
  for (int step = 1; step <= 300; ++step) {
    const float t = static_cast<float>(step) * kDt;
    a.end->Target(Pose{{1.0f, 0.05f + 0.3f * Triangle(t * 3.0f), 0.2f * t}, {}});
    solver.Step(kDt);
    if (step % 50 == 0)
      std::printf("step %d: %016llx\n", step,
                  static_cast<unsigned long long>(HashPositions(solver)));
  }
  return 0;
}
