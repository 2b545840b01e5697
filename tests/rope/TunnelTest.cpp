#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rope/SolverCore.h"  // which build of the passes runs
#include "tests/rope/RopeScene.h"

namespace rope {
namespace {

using testing::AddRope;
using testing::AllFinite;
using testing::Penetration;
using testing::PinnedRope;

constexpr float kDt = 1.0f / 60.0f;

// Independent of the solver: seen from above, wherever rope `over` crosses rope `under`, it
// must pass above it. A rope that went through the other shows up passing below.
bool PassesBelowSomewhere(const Actor& over, const Actor& under) {
  for (int i = 0; i + 1 < over.ParticleCount(); ++i) {
    const glm::vec3 p = over.Position(i), q = over.Position(i + 1);
    for (int j = 0; j + 1 < under.ParticleCount(); ++j) {
      const glm::vec3 a = under.Position(j), b = under.Position(j + 1);
      const float rx = q.x - p.x, rz = q.z - p.z, sx = b.x - a.x, sz = b.z - a.z;
      const float den = rx * sz - rz * sx;
      if (std::abs(den) < 1e-9f) continue;
      const float s = ((a.x - p.x) * sz - (a.z - p.z) * sx) / den;
      const float t = ((a.x - p.x) * rz - (a.z - p.z) * rx) / den;
      if (s < 0 || s > 1 || t < 0 || t > 1) continue;
      if (p.y + (q.y - p.y) * s <= a.y + (b.y - a.y) * t) return true;
    }
  }
  return false;
}

class DragAcrossTautRope : public ::testing::TestWithParam<std::tuple<float, int>> {};

// A rope hanging from a handle, its tail on the board, is dragged across a taut rope lying on
// the board: it must ride over it at every speed and substep count (the board leaves it no
// way under).
TEST_P(DragAcrossTautRope, NeverPassesThrough) {
  const auto [speed, substeps] = GetParam();
  SolverDef def;
  def.substeps = substeps;
  Solver solver(def);
  solver.Ground({});
  auto taut = AddRope(solver, {-1, 0.03f, 0}, {1, 0.03f, 0}, 41, 0.03f, 1, true, true);
  const glm::vec3 start{0.1f, 0.16f, -0.7f};
  auto hung = AddRope(solver, start, start + glm::vec3(0, -0.6f, 0), 21, 0.03f, 0, true, false);
  for (int i = 0; i < 20; ++i)
    solver.Step(kDt);

  glm::vec3 handle = start;
  bool below = false;
  float penetration = 0.0f;
  for (int hold = 0; hold < 30;) {
    handle.z = std::min(0.7f, handle.z + speed * kDt);
    hung.start->Target(Pose{handle, {}});
    solver.Step(kDt);
    below = below || PassesBelowSomewhere(*hung.actor, *taut.actor);
    penetration = std::max(penetration, Penetration(*hung.actor, *taut.actor));
    if (handle.z >= 0.7f) ++hold;
  }
  ASSERT_TRUE(AllFinite(solver));
  EXPECT_EQ(solver.PassThroughs(), 0);
  EXPECT_FALSE(below);
  EXPECT_LT(penetration, 0.1f);
  // It came across: nothing of it is left behind the taut rope.
  for (int i = 0; i < hung.actor->ParticleCount(); ++i)
    EXPECT_GT(hung.actor->Position(i).z, -0.1f);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndSubsteps, DragAcrossTautRope,
                         ::testing::Combine(::testing::Values(1.0f, 3.0f, 10.0f, 30.0f),
                                            ::testing::Values(4, 10, 16)));

// A held post sweeps across a loose rope on the board: the rope is carried in front of it, at
// handle speeds the solver is set up for.
TEST(RopeTunnel, MovingPostCarriesALooseRope) {
  for (const auto& [speed, substeps] :
       {std::pair{3.0f, 10}, {10.0f, 10}, {3.0f, 16}, {10.0f, 16}}) {
    SolverDef def;
    def.substeps = substeps;
    Solver solver(def);
    solver.Ground({});
    auto loose = AddRope(solver, {-0.6f, 0.03f, 0}, {0.6f, 0.03f, 0}, 25, 0.03f, 1, false, false);
    glm::vec3 bottom{0.01f, 0.03f, -0.3f}, top{0.01f, 0.5f, -0.3f};
    auto post = AddRope(solver, bottom, top, 2, 0.03f, 0, true, true);
    for (int frame = 0; frame < 30; ++frame) {
      bottom.z += speed * kDt;
      top.z += speed * kDt;
      post.start->Target(Pose{bottom, {}});
      post.end->Target(Pose{top, {}});
      solver.Step(kDt);
      ASSERT_TRUE(AllFinite(solver));
    }
    EXPECT_EQ(solver.PassThroughs(), 0);
    float front = -1e9f;
    for (int i = 0; i < loose.actor->ParticleCount(); ++i)
      front = std::max(front, loose.actor->Position(i).z);
    EXPECT_GT(front, bottom.z + 0.03f) << speed << " " << substeps;
  }
}

// Ends dragged through a small pile along the board, past each other's anchors and ends: a
// contact right next to a held particle must not fling the free one.
TEST(RopeTunnel, EndsDraggedThroughAPileStayBounded) {
  Solver solver;
  solver.Ground({});
  auto grid = [](int k, float y) {
    return glm::vec3(-0.3f + 0.3f * static_cast<float>(k % 3), y,
                     -0.3f + 0.3f * static_cast<float>(k / 3));
  };
  const int target[9] = {8, 6, 7, 2, 0, 1, 5, 3, 4};
  std::vector<testing::PinnedRope> ropes;
  for (int i = 0; i < 9; ++i)
    ropes.push_back(
        AddRope(solver, grid(i, 1.2f), grid(i, 0.025f), 40, 0.025f, i, true, true, 1.8f));
  float worstSpeed = 0.0f, worstLength = 0.0f;
  std::vector<glm::vec3> before, after;
  for (int frame = 0; frame < 150; ++frame) {
    const float t = std::min(1.0f, static_cast<float>(frame) / 90.0f);
    for (int i = 0; i < 9; ++i)
      ropes[i].end->Target(
          Pose{grid(i, 0.025f) + (grid(target[i], 0.025f) - grid(i, 0.025f)) * t, {}});
    for (const auto& r : ropes) {
      r.actor->CopyPositions(before);
      after.insert(after.end(), before.begin(), before.end());
    }
    solver.Step(kDt);
    ASSERT_TRUE(AllFinite(solver)) << "frame " << frame;
    std::size_t k = 0;
    for (const auto& r : ropes) {
      worstLength = std::max(worstLength, testing::Length(*r.actor) / 1.8f);
      for (int p = 0; p < r.actor->ParticleCount(); ++p, ++k)
        worstSpeed = std::max(worstSpeed, glm::distance(r.actor->Position(p), after[k]) / kDt);
    }
    after.clear();
  }
  EXPECT_LT(worstSpeed, 10.0f);
  EXPECT_LT(worstLength, 1.1f);
}

// The game's retraction: a rope lying across another is shortened towards its anchor and its
// free end is pulled back over the other rope.
TEST(RopeTunnel, ShortenedRopeSlidesBackOverTheOneBelow) {
  Solver solver;
  solver.Ground({});
  auto below = AddRope(solver, {-1, 0.05f, 0}, {1, 0.05f, 0}, 31, 0.05f, 1, true, true);
  auto top = AddRope(solver, {0.1f, 0.2f, -1.2f}, {0.1f, 0.2f, 1.5f}, 40, 0.05f, 0, true, false);
  Cursor cursor(*top.actor);
  bool under = false;
  float penetration = 0.0f;
  for (int i = 0; i < 60; ++i)
    solver.Step(kDt);
  while (cursor.Length() >= 1.0f) {
    cursor.ChangeLength(cursor.Length() - 7.5f * kDt);
    solver.Step(kDt);
    under = under || PassesBelowSomewhere(*top.actor, *below.actor);
    penetration = std::max(penetration, Penetration(*top.actor, *below.actor));
  }
  ASSERT_TRUE(AllFinite(solver));
  EXPECT_EQ(solver.PassThroughs(), 0);
  EXPECT_FALSE(under);
  EXPECT_LT(penetration, 0.1f);
  // It ends wholly on its anchor's side.
  for (int i = 0; i < top.actor->ParticleCount(); ++i)
    EXPECT_LT(top.actor->Position(i).z, 0.0f);
}

// The solver's own count: ropes held at both ends and carried straight through another held
// rope cannot be stopped (nothing can give), and each such pair counts once, on either build
// of the passes. Ten pairs, so the count goes through the passes that take eight at a time.
TEST(RopeTunnel, APassThroughNothingCanStopIsCountedOncePerPair) {
  for (const bool baseline : {false, true}) {
    struct Restore {
      ~Restore() { lanes::ForceBaseline(false); }
    } restore;
    lanes::ForceBaseline(baseline);
    Solver solver;
    AddRope(solver, {-0.5f, 0.1f, 0}, {0.5f, 0.1f, 0}, 2, 0.02f, 0, true, true);
    std::vector<PinnedRope> crossing;
    for (int i = 0; i < 10; ++i) {
      const float x = -0.45f + 0.1f * static_cast<float>(i);
      crossing.push_back(
          AddRope(solver, {x, 0.2f, -0.3f}, {x, 0.2f, 0.3f}, 2, 0.02f, 1 + i, true, true));
    }
    solver.Step(kDt);
    for (PinnedRope& r : crossing) {
      const float x = r.actor->Position(0).x;
      r.start->Target(Pose{{x, -0.1f, -0.3f}, {}});
      r.end->Target(Pose{{x, -0.1f, 0.3f}, {}});
    }
    for (int i = 0; i < 3; ++i)
      solver.Step(kDt);
    EXPECT_EQ(solver.PassThroughs(), 10) << (baseline ? "baseline" : "wide") << " passes";
  }
}

}  // namespace
}  // namespace rope
