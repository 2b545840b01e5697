#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/rope/SolverCore.h"

#include "tests/rope/PositionHash.h"
#include "tests/rope/RopeScene.h"

namespace rope {
namespace {

using testing::AddRope;
using testing::AllFinite;
using testing::Length;

constexpr float kDt = 1.0f / 60.0f;

TEST(RopeSolver, HangingRopeStretchesUnderOnePercent) {
  Solver solver;
  // Let go half a radian from the vertical: it swings, then hangs.
  const float len = 1.5f;
  const glm::vec3 pin{0, 2, 0};
  auto r = AddRope(solver, pin, pin + glm::vec3(std::sin(0.5f), -std::cos(0.5f), 0) * len, 40,
                   0.03f, 0, true, false);
  const float rest = r.actor->RestLength();
  float worst = 0.0f;
  for (int step = 0; step < 600; ++step) {
    solver.Step(kDt);
    worst = std::max(worst, Length(*r.actor) / rest - 1.0f);
  }
  ASSERT_TRUE(AllFinite(solver));
  EXPECT_LT(worst, 0.01f);
  EXPECT_LT(Length(*r.actor) / rest - 1.0f, 0.005f);
  const glm::vec3 tip = r.actor->Position(r.actor->ParticleCount() - 1);
  EXPECT_NEAR(tip.x, 0.0f, 0.02f);
  EXPECT_NEAR(tip.y, 2.0f - rest, 0.01f);
}

TEST(RopeSolver, AttachmentHoldsItsGroupToAMovingTarget) {
  Solver solver;
  auto& actor = solver.AddActor("r");
  actor.AssignBlueprint(
      std::make_shared<const Blueprint>(Blueprint::Straight({0, 1, 0}, {1, 1, 0}, 20, 0.03f)));
  float time = 0.0f;
  auto target = [&time] {
    return Pose{{std::cos(time) * 0.5f, 1.0f + std::sin(time) * 0.5f, 0.2f * time},
                glm::angleAxis(time, glm::vec3(0, 1, 0))};
  };
  auto& att = actor.AddAttachment();
  att.Target(target);
  att.Group(0);
  const glm::vec3 offset = target().InverseTransformPoint(actor.Position(0));
  for (int step = 0; step < 120; ++step) {
    time += kDt;
    solver.Step(kDt);
    const glm::vec3 want = target().TransformPoint(offset);
    ASSERT_LT(glm::distance(actor.Position(0), want), 1e-4f) << "step " << step;
  }
  EXPECT_TRUE(AllFinite(solver));
}

TEST(RopeSolver, ClearingTargetOrGroupReleasesTheParticles) {
  for (int which = 0; which < 3; ++which) {
    Solver solver;
    auto r = AddRope(solver, {0, 2, 0}, {1, 2, 0}, 10, 0.03f, 0, true, true);
    solver.Step(kDt);
    if (which == 0) r.end->ClearTarget();
    if (which == 1) r.end->ClearGroup();
    if (which == 2) r.actor->ClearBlueprint();
    EXPECT_FALSE(r.end->IsBound());
    if (which == 2) {
      EXPECT_FALSE(r.start->IsBound());
      EXPECT_EQ(r.start->Group(), -1);
      EXPECT_EQ(r.actor->ParticleCount(), 0);
      continue;
    }
    float lowest = 2.0f;
    for (int i = 0; i < 60; ++i) {
      solver.Step(kDt);
      lowest = std::min(lowest, r.actor->Position(9).y);
    }
    EXPECT_LT(lowest, 1.1f) << which;                  // the freed end fell
    EXPECT_NEAR(r.actor->Position(0).y, 2.0f, 1e-5f);  // the other stays pinned
  }
}

TEST(RopeSolver, AttachmentBindsWhenTargetAndGroupAreBothSetInEitherOrder) {
  Solver solver;
  auto& actor = solver.AddActor();
  actor.AssignBlueprint(
      std::make_shared<const Blueprint>(Blueprint::Straight({0, 1, 0}, {1, 1, 0}, 8, 0.03f)));
  auto& a = actor.AddAttachment();
  a.Group(1);
  EXPECT_FALSE(a.IsBound());
  a.Target(Pose{{1, 1, 0}, {}});
  EXPECT_TRUE(a.IsBound());
  EXPECT_THROW(a.Group(2), std::out_of_range);
  // Moving the fixed target carries the bound end along.
  a.Target(Pose{{1, 1.5f, 0}, {}});
  for (int i = 0; i < 30; ++i)
    solver.Step(kDt);
  EXPECT_NEAR(actor.Position(7).y, 1.5f, 1e-5f);
}

TEST(RopeSolver, ReassigningLayoutReplacesParticlesAndMapsIndices) {
  Solver solver;
  auto& a = solver.AddActor("A");
  auto& b = solver.AddActor("B");
  auto bp = std::make_shared<const Blueprint>(Blueprint::Straight({0, 1, 0}, {1, 1, 0}, 10, 0.03f));
  a.AssignBlueprint(bp);
  b.AssignBlueprint(bp);
  EXPECT_EQ(solver.ActorOf(a.FirstIndex()), &a);
  EXPECT_EQ(solver.ActorOf(b.FirstIndex() + 9), &b);
  EXPECT_EQ(solver.ActorOf(-1), nullptr);
  EXPECT_EQ(solver.ActorOf(1000), nullptr);
  const int oldFirst = a.FirstIndex();
  a.ClearBlueprint();
  EXPECT_EQ(solver.ActorOf(oldFirst), nullptr);
  EXPECT_FALSE(a.HasBlueprint());
  EXPECT_EQ(a.RestLength(), 0.0f);
  solver.Step(kDt);
  a.AssignBlueprint(bp);  // the freed run is reused once a step has passed
  EXPECT_EQ(a.FirstIndex(), oldFirst);
  EXPECT_EQ(solver.ActorOf(oldFirst), &a);
  EXPECT_NEAR(a.RestLength(), 1.0f, 1e-5f);
}

TEST(RopeSolver, CursorShrinksRopeSmoothlyToUnderOneUnit) {
  Solver solver;
  solver.Ground({});
  // A slack rope lying on the board from its anchor, its far end already released.
  auto r = AddRope(solver, {0, 0.03f, 0}, {4, 0.03f, 0}, 60, 0.03f, 0, true, false);
  Cursor cursor(*r.actor);
  for (int i = 0; i < 30; ++i)
    solver.Step(kDt);
  float maxSpeed = 0.0f;
  int frames = 0;
  while (cursor.Length() >= 1.0f) {
    cursor.ChangeLength(cursor.Length() - 7.5f * kDt);
    solver.Step(kDt);
    ++frames;
    for (int i = 0; i < r.actor->ParticleCount(); ++i)
      maxSpeed = std::max(maxSpeed, glm::length(solver.Velocity(r.actor->SolverIndex(i))));
    ASSERT_TRUE(AllFinite(solver));
    // The shape follows the cursor frame after frame: never left stretched behind it, and
    // bunching up near the anchor only as far as bending lets it.
    ASSERT_LT(Length(*r.actor) / cursor.Length(), 1.05f) << "frame " << frames;
    ASSERT_GT(Length(*r.actor) / cursor.Length(), 0.8f) << "frame " << frames;
  }
  EXPECT_NEAR(frames, 25, 1);
  EXPECT_LT(maxSpeed, 12.0f);  // no explosion: about the cursor's own pace
  EXPECT_LT(Length(*r.actor), 1.1f);
  // Then it comes to rest.
  int steps = 0;
  while (!r.actor->IsSleeping() && steps < 400) {
    solver.Step(kDt);
    ++steps;
  }
  EXPECT_TRUE(r.actor->IsSleeping());
}

TEST(RopeSolver, RopeRestsOnBoardBoxesAndFallsAsleep) {
  Solver solver;
  solver.AddBox({Pose{{0, -0.5f, 0}, glm::angleAxis(0.1f, glm::vec3(0, 0, 1))}, {2, 0.5f, 2}});
  auto r = AddRope(solver, {-1, 0.5f, 0}, {1, 0.5f, 0.3f}, 30, 0.04f, 0, false, false);
  for (int i = 0; i < 240; ++i)
    solver.Step(kDt);
  ASSERT_TRUE(AllFinite(solver));
  // The tilted top surface: y = x * tan(0.1) near the middle.
  const glm::vec3 mid = r.actor->Position(15);
  EXPECT_NEAR(mid.y, std::tan(0.1f) * mid.x + 0.04f / std::cos(0.1f), 0.01f);
  EXPECT_TRUE(r.actor->IsSleeping());
  // A moved rest length wakes it.
  r.actor->RestLength(1.5f);
  EXPECT_FALSE(r.actor->IsSleeping());
}

// A caller may set a fixed target every frame: unchanged, it lets the rope fall asleep; moved,
// it wakes the rope at once.
TEST(RopeSolver, ATargetSetAgainUnchangedLetsTheRopeSleepAndAMovedOneWakesIt) {
  Solver solver;
  solver.Ground({});
  auto r = AddRope(solver, {-1, 0.04f, 0}, {1, 0.04f, 0}, 30, 0.04f, 0, true, true, 2.1f);
  int steps = 0;
  for (; !r.actor->IsSleeping() && steps < 400; ++steps) {
    r.start->Target(Pose{{-1, 0.04f, 0}, {}});
    solver.Step(kDt);
  }
  ASSERT_TRUE(r.actor->IsSleeping());
  r.start->Target(Pose{{-1, 0.04f, 0}, {}});
  solver.Step(kDt);
  EXPECT_TRUE(r.actor->IsSleeping());
  r.start->Target(Pose{{-1, 0.04f, 0.2f}, {}});
  EXPECT_FALSE(r.actor->IsSleeping());
  solver.Step(kDt);
  EXPECT_FALSE(r.actor->IsSleeping());
  EXPECT_GT(r.actor->Position(0).z, 0.0f);
}

using rope::testing::HashPositions;

std::uint64_t RunGoldenScene() {
  Solver solver;
  solver.Ground({});
  auto a = AddRope(solver, {-1, 0.3f, 0}, {1, 0.05f, 0}, 30, 0.05f, 0, true, true);
  AddRope(solver, {0, 0.5f, -1}, {0, 0.05f, 1}, 30, 0.05f, 1, true, true, 2.3f);
  AddRope(solver, {-0.8f, 0.8f, -0.8f}, {0.8f, 0.8f, 0.8f}, 25, 0.04f, 2, false, false);
  for (int step = 0; step < 300; ++step) {
    const float t = static_cast<float>(step) * kDt;
    a.end->Target(Pose{{1.0f, 0.05f + 0.3f * std::sin(t * 3.0f), 0.2f * t}, {}});
    solver.Step(kDt);
  }
  EXPECT_TRUE(AllFinite(solver));
  return HashPositions(solver);
}

// The same inputs give bit-identical results, run after run and build after build.
TEST(RopeSolver, GoldenHashOverThreeHundredSteps) {
  const std::uint64_t first = RunGoldenScene();
  EXPECT_EQ(RunGoldenScene(), first);
  const std::string path = std::string(RG_FIXTURES_DIR) + "/rope/golden_hash.txt";
  if (std::getenv("RG_UPDATE_GOLDEN")) {
    std::ofstream(path) << first << "\n";
    GTEST_SKIP() << "golden written";
  }
  std::ifstream in(path);
  std::uint64_t golden = 0;
  ASSERT_TRUE(in >> golden) << "missing " << path << " (run with RG_UPDATE_GOLDEN=1)";
  EXPECT_EQ(first, golden);
}

// A pile on the board and a box: the hash's pairs, many touching.
std::uint64_t RunPileScene() {
  Solver solver;
  solver.Ground({});
  solver.AddBox({Pose{{0.3f, 0.1f, 0.3f}, {}}, glm::vec3(0.1f)});
  for (int i = 0; i < 16; ++i) {
    const float gx = 0.2f * static_cast<float>(i % 4), gz = 0.2f * static_cast<float>(i / 4);
    AddRope(solver, {gx, 1.0f, gz}, {gz, 0.0f, 0.6f - gx}, 40, 0.025f, i, true, i % 3 != 0, 1.5f);
  }
  for (int step = 0; step < 90; ++step)
    solver.Step(kDt);
  EXPECT_TRUE(AllFinite(solver));
  return HashPositions(solver);
}

// Pairs the wide build's lanes hand back to the one-pair code: parallel ropes side by side, a
// rope of coincident particles dropped on them, and a rope swept fast across them (sides lost
// and settled again).
std::uint64_t RunOddPairsScene() {
  Solver solver;
  solver.Ground({});
  AddRope(solver, {-0.5f, 0.05f, 0}, {0.5f, 0.05f, 0}, 20, 0.05f, 0, true, true);
  AddRope(solver, {-0.5f, 0.05f, 0.09f}, {0.5f, 0.05f, 0.09f}, 20, 0.05f, 1, true, true);
  Actor& point = solver.AddActor("Point");
  point.Phase(2);
  point.AssignBlueprint(std::make_shared<const Blueprint>(
      std::vector<glm::vec3>(3, glm::vec3(0.1f, 0.3f, 0.05f)), 3, 0.05f,
      std::vector<ParticleGroup>{{"start", {0}}, {"end", {2}}}));
  auto sweep =
      AddRope(solver, {-0.3f, 0.12f, -0.6f}, {0.3f, 0.12f, -0.6f}, 20, 0.03f, 3, true, true);
  for (int step = 0; step < 120; ++step) {
    const float z = -0.6f + 0.04f * static_cast<float>(std::min(step, 40));
    sweep.start->Target(Pose{{-0.3f, 0.12f, z}, {}});
    sweep.end->Target(Pose{{0.3f, 0.12f, z}, {}});
    solver.Step(kDt);
  }
  EXPECT_TRUE(AllFinite(solver));
  return HashPositions(solver);
}

// The x86-64-v3 build of the hot passes and the baseline one give the same bits.
TEST(RopeSolver, TheWideAndTheBaselinePassesGiveTheSameBits) {
  if (!lanes::WideAvailable()) GTEST_SKIP() << "this processor has no x86-64-v3";
  struct Restore {
    ~Restore() { lanes::ForceBaseline(false); }
  } restore;
  lanes::ForceBaseline(true);
  ASSERT_FALSE(lanes::Wide());
  const std::uint64_t golden = RunGoldenScene(), pile = RunPileScene(), odd = RunOddPairsScene();
  lanes::ForceBaseline(false);
  ASSERT_TRUE(lanes::Wide());
  EXPECT_EQ(RunGoldenScene(), golden);
  EXPECT_EQ(RunPileScene(), pile);
  EXPECT_EQ(RunOddPairsScene(), odd);
}

// Ropes are stepped several side by side: a rope of any length, pinned or not, on the board
// or a box, moves the same to the bit as it does alone.
TEST(RopeSolver, ARopeMovesTheSameWhicheverRopesAreSteppedBesideIt) {
  struct Shape {
    int count;
    bool pinStart, pinEnd;
    float slack;  // rest length over the span
  };
  const std::vector<Shape> shapes = {{50, true, true, 1.1f},  {17, true, false, 1.0f},
                                     {2, false, false, 1.0f}, {33, false, true, 0.9f},
                                     {3, true, true, 1.3f},   {26, false, false, 1.0f}};
  const BoxCollider box{Pose{{20.0f, 0.1f, 0.0f}, glm::angleAxis(0.2f, glm::vec3(0, 0, 1))},
                        {1.5f, 0.1f, 1.0f}};
  const auto place = [&](Solver& solver, std::size_t i) {
    const float x0 = 10.0f * static_cast<float>(i);
    const glm::vec3 from{x0 - 1.0f, 0.8f, 0.1f * static_cast<float>(i)}, to{x0 + 1.0f, 0.4f, 0};
    const Shape& s = shapes[i];
    return AddRope(solver, from, to, s.count, 0.04f, static_cast<int>(i), s.pinStart, s.pinEnd,
                   s.slack * glm::distance(from, to));
  };
  const auto run = [&](Solver& solver, std::vector<testing::PinnedRope>& ropes) {
    solver.Ground({});
    solver.AddBox(box);
    for (int step = 0; step < 90; ++step) {
      const float t = static_cast<float>(step) * kDt;
      for (auto& r : ropes)
        if (r.end->IsBound())
          r.end->Target(Pose{r.actor->Position(r.actor->ParticleCount() - 1) +
                                 glm::vec3(0.0f, 0.0f, 0.01f * std::sin(5.0f * t)),
                             {}});
      solver.Step(kDt);
    }
  };
  Solver together;
  std::vector<testing::PinnedRope> all;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    all.push_back(place(together, i));
  run(together, all);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    Solver alone;
    std::vector<testing::PinnedRope> one{place(alone, i)};
    run(alone, one);
    for (int p = 0; p < shapes[i].count; ++p) {
      const glm::vec3 a = all[i].actor->Position(p), b = one[0].actor->Position(p);
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "rope " << i << " particle " << p;
    }
  }
  EXPECT_TRUE(AllFinite(together));
}

// A pile big enough to be spread over threads (rope groups, pair runs, hash buckets) comes out
// the same to the bit on any number of them, also when the number changes between steps.
TEST(RopeSolver, ThreadsChangeNothing) {
  struct Run {
    std::uint64_t hash = 0;
    std::vector<Contact> contacts;
    std::int64_t passThroughs = 0;
    int pairs = 0;
  };
  const auto run = [](auto threadsAt) {
    SolverDef def;
    def.sleepSpeed = 0.0f;
    def.sweepPairs = false;  // the hash, whose buckets are searched apart too
    Solver solver(def);
    solver.Ground({});
    constexpr int kSide = 6;
    for (int i = 0; i < kSide * kSide; ++i) {
      const int j = (i * 7 + 3) % (kSide * kSide);  // ends shuffled, so the ropes cross
      const glm::vec3 from{0.2f * static_cast<float>(i % kSide), 1.2f,
                           0.2f * static_cast<float>(i / kSide)};
      const glm::vec3 to{0.2f * static_cast<float>(j % kSide), 0.05f,
                         0.2f * static_cast<float>(j / kSide)};
      AddRope(solver, from, to, 50, 0.025f, i, true, true, 2.0f);
    }
    Run r;
    for (int step = 0; step < 60; ++step) {
      solver.MutableDef().threads = threadsAt(step);
      solver.Step(kDt);
      r.pairs = std::max(r.pairs, solver.Stats().candidatePairs);
    }
    EXPECT_TRUE(AllFinite(solver));
    r.hash = HashPositions(solver);
    r.contacts = solver.Contacts();
    r.passThroughs = solver.PassThroughs();
    return r;
  };
  const Run one = run([](int) { return 1; });
  EXPECT_GT(one.pairs, 2048) << "too small a pile to be spread";
  EXPECT_FALSE(one.contacts.empty());
  const Run four = run([](int) { return 4; });
  const Run changing = run([](int step) { return 1 + step % 3; });
  for (const Run* r : {&four, &changing}) {
    EXPECT_EQ(r->hash, one.hash);
    EXPECT_EQ(r->passThroughs, one.passThroughs);
    ASSERT_EQ(r->contacts.size(), one.contacts.size());
    for (std::size_t i = 0; i < one.contacts.size(); ++i) {
      EXPECT_EQ(r->contacts[i].particleA, one.contacts[i].particleA);
      EXPECT_EQ(r->contacts[i].particleB, one.contacts[i].particleB);
      EXPECT_EQ(std::memcmp(&r->contacts[i].distance, &one.contacts[i].distance, sizeof(float)), 0);
    }
  }
}

// With under two segments in the whole solver there is no pair to find, but the ropes still
// move, and one removed is not stepped again (under the sanitizers this reads freed memory).
TEST(RopeSolver, UnderTwoSegmentsRopesStillMoveAndARemovedOneIsForgotten) {
  Solver solver;
  auto one = AddRope(solver, {0, 2, 0}, {0.5f, 2, 0}, 2, 0.03f, 0, true, false);
  for (int i = 0; i < 30; ++i)
    solver.Step(kDt);
  EXPECT_LT(one.actor->Position(1).y, 1.9f) << "the free end of a one-segment rope falls";

  auto other = AddRope(solver, {2, 2, 0}, {3, 2, 0}, 10, 0.03f, 1, true, false);
  solver.Step(kDt);
  solver.RemoveActor(*other.actor);
  for (int i = 0; i < 10; ++i)
    solver.Step(kDt);
  EXPECT_TRUE(AllFinite(solver));
  EXPECT_EQ(solver.Actors().size(), 1u);
}

// A target or origin that is not finite, or too far to measure (a ray nearly parallel to the
// board), is refused with one warning: the step still finishes, nothing turns to NaN, a bound
// group holds still until its target is good again, and one not yet bound binds then.
TEST(RopeSolver, UnusableTargetsAndOriginsAreRefusedWithAWarning) {
  const float kInf = std::numeric_limits<float>::infinity();
  for (const float bad : {kInf, -kInf, std::nanf(""), 1e30f}) {
    for (int how = 0; how < 3; ++how) {
      platform::LogCapture log;
      Solver solver;
      solver.Ground({});
      auto r = AddRope(solver, {0, 0.5f, 0}, {1, 0.5f, 0}, 20, 0.03f, 0, true, true);
      AddRope(solver, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 20, 0.03f, 1, true, true);
      solver.Step(kDt);
      const glm::vec3 before = r.actor->Position(19);
      const Pose unusable{{bad, 0.5f, 0}, {}};
      if (how == 0) r.end->Target(unusable);
      bool good = false;
      if (how == 1) r.end->Target([&] { return good ? Pose{{1, 0.6f, 0}, {}} : unusable; });
      if (how == 2) {  // read when a layout is placed
        r.actor->Origin(unusable);
        r.actor->AssignBlueprint(std::make_shared<const Blueprint>(
            Blueprint::Straight({0, 0.5f, 0}, {1, 0.5f, 0}, 20, 0.03f)));
        EXPECT_EQ(r.actor->Position(19), glm::vec3(1, 0.5f, 0));
      }
      for (int i = 0; i < 5; ++i)
        solver.Step(kDt);
      const std::string what = std::to_string(bad) + " way " + std::to_string(how);
      EXPECT_TRUE(AllFinite(solver)) << what;
      EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << what;
      if (how == 2) continue;
      if (how == 1) {  // never bound: it binds once the source is good
        EXPECT_FALSE(r.end->IsBound()) << what;
        good = true;
        solver.Step(kDt);
        EXPECT_TRUE(r.end->IsBound()) << what;
        EXPECT_TRUE(AllFinite(solver)) << what;
        continue;
      }
      EXPECT_EQ(r.actor->Position(19), before) << what;
      r.end->Target(Pose{{1, 0.6f, 0}, {}});
      solver.Step(kDt);
      EXPECT_GT(r.actor->Position(19).y, before.y) << what << ": follows a good target again";
    }
  }
}

// Frame times become whole fixed steps; a stall runs a few and drops the rest rather than
// catching up over the frames after it.
TEST(RopeSolver, AdvanceRunsWholeFixedStepsAndDropsABacklog) {
  Solver solver;  // 1/60 s steps, at most 4 an advance
  AddRope(solver, {0, 1, 0}, {1, 1, 0}, 10, 0.03f, 0, true, false);
  struct Case {
    float frame;
    int steps;
  };
  const Case cases[] = {{1.0f / 60.0f, 1}, {1.0f / 120.0f, 0}, {1.0f / 120.0f, 1},
                        {0.051f, 3},       {1.0f, 4},          {1.0f / 60.0f, 1},
                        {0.0f, 0},         {-1.0f, 0},         {std::nanf(""), 0}};
  std::int64_t total = 0;
  for (const Case& c : cases) {
    const int steps = solver.Advance(c.frame);
    EXPECT_EQ(steps, c.steps) << "frame " << c.frame;
    total += steps;
  }
  EXPECT_EQ(solver.StepCount(), total);
  EXPECT_TRUE(AllFinite(solver));
}

TEST(RopeSolver, OriginPlacesTheLayoutAndARemovedBoxLetsTheRopeFall) {
  Solver solver;
  const int box = solver.AddBox({Pose{{5, 0.4f, 0}, {}}, {1, 0.1f, 1}});
  auto& actor = solver.AddActor("r");
  actor.Origin(Pose{{5, 0.6f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))});
  actor.AssignBlueprint(std::make_shared<const Blueprint>(
      Blueprint::Straight({-0.5f, 0, 0}, {0.5f, 0, 0}, 11, 0.03f)));
  // Rope space x turns to world -z about the origin.
  EXPECT_NEAR(glm::distance(actor.Position(0), glm::vec3(5, 0.6f, 0.5f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(actor.Position(10), glm::vec3(5, 0.6f, -0.5f)), 0.0f, 1e-5f);
  for (int i = 0; i < 120; ++i)
    solver.Step(kDt);
  EXPECT_NEAR(actor.Position(5).y, 0.5f + 0.03f, 0.005f) << "rests on the box";
  ASSERT_TRUE(actor.IsSleeping());
  solver.RemoveBox(box);
  solver.RemoveBox(box + 100);  // an unknown id changes nothing
  for (int i = 0; i < 30; ++i)
    solver.Step(kDt);
  EXPECT_LT(actor.Position(5).y, 0.2f) << "falls once the box is gone";
  EXPECT_TRUE(AllFinite(solver));
}

}  // namespace
}  // namespace rope
