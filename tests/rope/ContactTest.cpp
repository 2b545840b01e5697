#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/rope/RopeScene.h"

namespace rope {
namespace {

using testing::AddRope;
using testing::AllFinite;
using testing::Penetration;

constexpr float kDt = 1.0f / 60.0f;

bool OwnFirstWithin(const Solver& solver, const Actor& rope, float below) {
  for (const Contact& c : solver.Contacts())
    if (solver.ActorOf(c.particleA) == &rope && c.distance < below) return true;
  return false;
}

// Each pair appears once with each side first, and the list is in ascending order.
void ExpectMirroredAndSorted(const std::vector<Contact>& contacts) {
  for (std::size_t i = 1; i < contacts.size(); ++i) {
    const Contact& p = contacts[i - 1];
    const Contact& c = contacts[i];
    ASSERT_TRUE(p.particleA < c.particleA ||
                (p.particleA == c.particleA && p.particleB < c.particleB));
  }
  for (const Contact& c : contacts) {
    auto mirror = std::find_if(contacts.begin(), contacts.end(), [&](const Contact& m) {
      return m.particleA == c.particleB && m.particleB == c.particleA;
    });
    ASSERT_NE(mirror, contacts.end());
    EXPECT_EQ(mirror->distance, c.distance);
  }
}

TEST(RopeContacts, CrossedRopesComeToRestInContactEachSeeingItsOwnParticlesFirst) {
  Solver solver;
  solver.Ground({});
  auto low = AddRope(solver, {-1, 0.05f, 0}, {1, 0.05f, 0}, 30, 0.05f, 0, true, true);
  auto high = AddRope(solver, {0, 0.3f, -1}, {0, 0.3f, 1}, 30, 0.05f, 1, false, false);
  for (int i = 0; i < 180; ++i)
    solver.Step(kDt);
  ASSERT_TRUE(AllFinite(solver));
  // Resting: every step reports the touch, from both sides, and the two barely overlap.
  for (int i = 0; i < 120; ++i) {
    solver.Step(kDt);
    ASSERT_TRUE(OwnFirstWithin(solver, *low.actor, 0.01f)) << "step " << i;
    ASSERT_TRUE(OwnFirstWithin(solver, *high.actor, 0.01f)) << "step " << i;
    ExpectMirroredAndSorted(solver.Contacts());
    ASSERT_LT(Penetration(*low.actor, *high.actor), 0.1f);
  }
  // It still reports once both have fallen asleep.
  EXPECT_TRUE(low.actor->IsSleeping());
  EXPECT_TRUE(high.actor->IsSleeping());
  solver.Step(kDt);
  EXPECT_TRUE(OwnFirstWithin(solver, *high.actor, 0.01f));
  // The upper rope rests on the lower one where they cross.
  const glm::vec3 mid = high.actor->Position(15);
  EXPECT_NEAR(mid.y, 0.15f, 0.02f);
  EXPECT_EQ(solver.PassThroughs(), 0);
}

TEST(RopeContacts, RopesFarApartReportNothingYetTheReportIsRaisedEveryStep) {
  Solver solver;
  solver.Ground({});
  AddRope(solver, {-1, 0.05f, 0}, {1, 0.05f, 0}, 20, 0.05f, 0, true, true);
  AddRope(solver, {-1, 0.05f, 0.5f}, {1, 0.05f, 0.5f}, 20, 0.05f, 1, true, true);
  int raised = 0;
  std::size_t seen = 99;
  solver.OnParticleCollision.Add([&](Solver&, const std::vector<Contact>& contacts) {
    ++raised;
    seen = contacts.size();
  });
  for (int i = 0; i < 30; ++i)
    solver.Step(kDt);
  EXPECT_EQ(raised, 30);
  EXPECT_EQ(seen, 0u);
  EXPECT_TRUE(solver.Contacts().empty());
}

TEST(RopeContacts, SamePhaseRopesDoNotCollideOrReport) {
  Solver solver;
  AddRope(solver, {-1, 0.5f, 0}, {1, 0.5f, 0}, 20, 0.05f, 2, true, true);
  auto b = AddRope(solver, {0, 0.5f, -1}, {0, 0.5f, 1}, 20, 0.05f, 2, true, true);
  solver.Step(kDt);
  EXPECT_TRUE(solver.Contacts().empty());
  b.actor->Phase(3);
  solver.Step(kDt);
  EXPECT_FALSE(solver.Contacts().empty());
}

// A held segment along x, and another held above it at `fromZ`, carried to `toZ` over the next
// step (4 substeps, no gravity); the first step sees no contact.
struct CarriedSegment {
  static SolverDef Def() {
    SolverDef def;
    def.substeps = 4;
    def.gravity = {};
    return def;
  }
  CarriedSegment(float fromZ, float toZ) : solver(Def()) {
    AddRope(solver, {-0.5f, 0, 0}, {0.5f, 0, 0}, 2, 0.05f, 0, true, true);
    auto mover =
        AddRope(solver, {-0.1f, 0.105f, fromZ}, {0.1f, 0.105f, fromZ}, 2, 0.05f, 1, true, true);
    solver.Step(kDt);
    EXPECT_TRUE(solver.Contacts().empty());
    mover.start->Target(Pose{{-0.1f, 0.105f, toZ}, {}});
    mover.end->Target(Pose{{0.1f, 0.105f, toZ}, {}});
  }
  Solver solver;
};

// Two held segments pass by each other within one step: only the middle substep brings them
// within the margin, and that is what the report carries.
TEST(RopeContacts, ContactOnlyInAMiddleSubstepIsReported) {
  // Substeps put it at z = -0.1, 0, 0.1, 0.2: surfaces 0.045, 0.005, 0.045, 0.12 apart.
  CarriedSegment s(-0.2f, 0.2f);
  s.solver.Step(kDt);
  ASSERT_EQ(s.solver.Contacts().size(), 2u);
  EXPECT_NEAR(s.solver.Contacts()[0].distance, 0.005f, 1e-4f);
  s.solver.Step(kDt);
  EXPECT_TRUE(s.solver.Contacts().empty());
}

// A rope carried far in one step by its pins, to rest on another, keeps reporting the contact
// in the still steps after: how far a pair moved in the step before says nothing of this one.
TEST(RopeContacts, ARopeCarriedFarOntoAnotherReportsTheContactInTheStepsAfter) {
  CarriedSegment s(-3.0f, 0.0f);
  for (int step = 0; step < 5; ++step) {
    s.solver.Step(kDt);
    ASSERT_EQ(s.solver.Contacts().size(), 2u) << "step " << step;
    EXPECT_NEAR(s.solver.Contacts()[0].distance, 0.005f, 1e-4f);
  }
}

struct Degenerate {
  const char* name;
  std::vector<glm::vec3> a, b;
};

class NarrowPhase : public ::testing::TestWithParam<Degenerate> {};

TEST_P(NarrowPhase, DegenerateSegmentsStayFiniteAndSeparate) {
  const Degenerate& c = GetParam();
  SolverDef def;
  def.gravity = {};
  Solver solver(def);
  auto make = [&](const std::vector<glm::vec3>& pts, int phase) -> Actor& {
    Actor& a = solver.AddActor();
    a.Phase(phase);
    a.AssignBlueprint(std::make_shared<const Blueprint>(
        pts, static_cast<int>(pts.size()), 0.05f,
        std::vector<ParticleGroup>{{"start", {0}}, {"end", {static_cast<int>(pts.size()) - 1}}}));
    return a;
  };
  Actor& a = make(c.a, 0);
  Actor& b = make(c.b, 1);
  for (int i = 0; i < 60; ++i) {
    solver.Step(kDt);
    ASSERT_TRUE(AllFinite(solver)) << "step " << i;
    for (const Contact& k : solver.Contacts())
      ASSERT_TRUE(std::isfinite(k.distance));
  }
  EXPECT_LT(Penetration(a, b), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NarrowPhase,
    ::testing::Values(
        Degenerate{"Parallel",
                   {{0, 0, 0}, {0.05f, 0, 0}, {0.1f, 0, 0}, {0.15f, 0, 0}},
                   {{0.02f, 0.06f, 0}, {0.07f, 0.06f, 0}, {0.12f, 0.06f, 0}, {0.17f, 0.06f, 0}}},
        Degenerate{"ZeroLength",
                   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                   {{-0.1f, 0.05f, 0}, {0, 0.05f, 0}, {0.1f, 0.05f, 0}}},
        Degenerate{"Coincident",
                   {{0, 0, 0}, {0.05f, 0, 0}, {0.1f, 0, 0}},
                   {{0, 0, 0}, {0.05f, 0, 0}, {0.1f, 0, 0}}},
        Degenerate{"CrossingAtTheCore",
                   {{-0.1f, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}},
                   {{0, 0, -0.1f}, {0, 0, 0}, {0, 0, 0.1f}}}),
    [](const ::testing::TestParamInfo<Degenerate>& p) { return std::string(p.param.name); });

// The report runs after the step: listeners may come and go while it is being raised.
class Counter {
 public:
  explicit Counter(Solver& s) : solver_(s) {}
  void OnReport(Solver&, const std::vector<Contact>&) {
    ++calls;
    if (removeSelf) solver_.OnParticleCollision.Remove(this, &Counter::OnReport);
  }
  int calls = 0;
  bool removeSelf = false;

 private:
  Solver& solver_;
};

TEST(RopeContacts, ListenersMayComeAndGoInsideTheReport) {
  Solver solver;
  AddRope(solver, {0, 1, 0}, {1, 1, 0}, 5, 0.05f, 0, true, false);
  Counter once(solver), always(solver);
  once.removeSelf = true;
  solver.OnParticleCollision.Add(&once, &Counter::OnReport);
  int lateCalls = 0, victimCalls = 0;
  Listeners<Solver&, const std::vector<Contact>&>::Token victim = 0;
  bool added = false;
  solver.OnParticleCollision.Add([&](Solver& s, const std::vector<Contact>&) {
    s.OnParticleCollision.Remove(victim);  // removes a later listener before its turn
    if (!added) {
      added = true;
      s.OnParticleCollision.Add([&](Solver&, const std::vector<Contact>&) { ++lateCalls; });
    }
  });
  victim =
      solver.OnParticleCollision.Add([&](Solver&, const std::vector<Contact>&) { ++victimCalls; });
  solver.OnParticleCollision.Add(&always, &Counter::OnReport);

  solver.Step(kDt);
  EXPECT_EQ(once.calls, 1);
  EXPECT_EQ(victimCalls, 0);
  EXPECT_EQ(lateCalls, 0);  // added during the raise: first called next time
  EXPECT_EQ(always.calls, 1);
  solver.Step(kDt);
  solver.Step(kDt);
  EXPECT_EQ(once.calls, 1);
  EXPECT_EQ(lateCalls, 2);
  EXPECT_EQ(always.calls, 3);
  // The same owner and method subscribed twice counts twice; one Remove takes one off.
  solver.OnParticleCollision.Add(&always, &Counter::OnReport);
  solver.Step(kDt);
  EXPECT_EQ(always.calls, 5);
  solver.OnParticleCollision.Remove(&always, &Counter::OnReport);
  solver.Step(kDt);
  EXPECT_EQ(always.calls, 6);
}

// Mapping a contact's particle back to its rope, including after a rope was cleared inside
// the report (the game clears a rope's layout when it leaves the board).
TEST(RopeContacts, ParticlesMapToTheirActorsAndClearedRopesMapToNone) {
  Solver solver;
  solver.Ground({});
  auto low = AddRope(solver, {-1, 0.05f, 0}, {1, 0.05f, 0}, 20, 0.05f, 0, true, true);
  auto high = AddRope(solver, {0, 0.16f, -1}, {0, 0.16f, 1}, 20, 0.05f, 1, true, true);
  low.actor->Name("Rope1");
  high.actor->Name("Rope2");
  std::vector<std::string> owners;
  bool clear = false;
  solver.OnParticleCollision.Add([&](Solver& s, const std::vector<Contact>& contacts) {
    owners.clear();
    if (clear) high.actor->ClearBlueprint();
    for (const Contact& c : contacts) {
      const Actor* a = s.ActorOf(c.particleA);
      owners.push_back(a ? a->Name() : "");
    }
  });
  solver.Step(kDt);
  ASSERT_FALSE(owners.empty());
  EXPECT_NE(std::find(owners.begin(), owners.end(), "Rope1"), owners.end());
  EXPECT_NE(std::find(owners.begin(), owners.end(), "Rope2"), owners.end());
  clear = true;
  solver.Step(kDt);
  EXPECT_EQ(std::find(owners.begin(), owners.end(), "Rope2"), owners.end());
  clear = false;
  solver.Step(kDt);
  EXPECT_TRUE(owners.empty());
}

// The benchmark's scenes, small enough for a test: the game's four ropes across each other,
// one end handle circling as if dragged, and a pile of ropes falling onto each other.
struct FloorScene {
  const char* name;
  int ropes, particles, substeps, steps;
  float radius;
  bool pile;
};

void BuildFloorScene(Solver& solver, const FloorScene& s, std::vector<testing::PinnedRope>& out) {
  solver.Ground({});
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<float>(s.ropes))));
  for (int i = 0; i < s.ropes; ++i) {
    const float f = static_cast<float>(i);
    glm::vec3 from, to;
    if (s.pile) {  // anchors on a grid, ends on the grid turned round
      const float gx = 0.3f * static_cast<float>(i % side),
                  gz = 0.3f * static_cast<float>(i / side);
      from = {gx, 1.5f, gz};
      to = {gz, 0.0f, 0.3f * static_cast<float>(side - 1) - gx};
    } else {
      from = {-1.2f, 0.05f + 0.11f * f, -0.6f + 0.4f * f};
      to = {1.2f, 0.05f + 0.11f * (3.0f - f), 0.6f - 0.4f * f};
    }
    const float rest = s.pile ? 2.0f : 1.05f * glm::distance(from, to);
    out.push_back(AddRope(solver, from, to, s.particles, s.radius, i, true, true, rest));
  }
}

// A pair the game judges touching (below the floor) is never reported above the floor, one that
// touched is reported at its exact deepest, and skipping the measurements that cannot change
// either moves nothing. Held against a solver whose floor is the margin (every distance exact).
TEST(RopeContacts, BelowTheFloorAPairIsReportedBelowItAndTouchingExactly) {
  const FloorScene scenes[] = {{"four ropes, a handle circling", 4, 50, 16, 300, 0.05f, false},
                               {"a pile", 16, 60, 10, 90, 0.025f, true}};
  for (const FloorScene& s : scenes) {
    SolverDef def;
    def.substeps = s.substeps;
    def.sleepSpeed = 0.0f;
    ASSERT_EQ(def.contactFloor, 0.01f);  // the game's touching threshold
    SolverDef exactDef = def;
    exactDef.contactFloor = def.contactMargin;
    Solver floored(def), exact(exactDef);
    std::vector<testing::PinnedRope> a, b;
    BuildFloorScene(floored, s, a);
    BuildFloorScene(exact, s, b);
    const glm::vec3 handle = a[0].actor->Position(s.particles - 1);
    int touching = 0, below = 0, bounded = 0;
    for (int step = 0; step < s.steps; ++step) {
      if (!s.pile) {
        const float t = static_cast<float>(step) * kDt;
        const glm::vec3 end = handle + glm::vec3(0.15f * std::sin(3.14159f * t), 0.0f,
                                                 0.15f * (std::cos(3.14159f * t) - 1.0f));
        a[0].end->Target(Pose{end, {}});
        b[0].end->Target(Pose{end, {}});
      }
      floored.Step(kDt);
      exact.Step(kDt);
      const auto& got = floored.Contacts();
      const auto& want = exact.Contacts();
      ASSERT_EQ(got.size(), want.size()) << s.name << ", step " << step;
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].particleA, want[i].particleA) << s.name << ", step " << step;
        ASSERT_EQ(got[i].particleB, want[i].particleB) << s.name << ", step " << step;
        ASSERT_GE(got[i].distance, want[i].distance) << s.name << ", step " << step;
        if (want[i].distance < 0.0f) {
          ASSERT_EQ(got[i].distance, want[i].distance) << s.name << ", step " << step;
          ++touching;
        } else if (want[i].distance < def.contactFloor) {
          ASSERT_LT(got[i].distance, def.contactFloor) << s.name << ", step " << step;
          below += got[i].distance > want[i].distance ? 1 : 0;
        } else {
          bounded += got[i].distance > want[i].distance ? 1 : 0;
        }
      }
      for (std::size_t r = 0; r < a.size(); ++r)
        for (int p = 0; p < a[r].actor->ParticleCount(); ++p)
          ASSERT_EQ(a[r].actor->Position(p), b[r].actor->Position(p))
              << s.name << ", step " << step;
    }
    EXPECT_GT(touching, 0) << s.name;
    EXPECT_GT(below, 0) << s.name << ": nothing below the floor was skipped";
    EXPECT_GT(bounded, 0) << s.name << ": nothing above the floor was skipped";
    EXPECT_EQ(floored.PassThroughs(), 0) << s.name;
  }
}

}  // namespace
// Both broad phases find the same candidate pairs: ropes crossing (the sweep's case), and ropes
// bunched along one line beside a far one, where the sweep gives up part way.
TEST(RopeContacts, TheSweepAndTheHashFindTheSamePairs) {
  struct Case {
    const char* name;
    std::vector<std::pair<glm::vec3, glm::vec3>> ropes;
  };
  std::vector<Case> cases;
  cases.push_back({"crossing", {}});
  for (int i = 0; i < 4; ++i) {
    const float y = 0.05f + 0.09f * static_cast<float>(i);
    const float z = -0.6f + 0.4f * static_cast<float>(i);
    cases.back().ropes.push_back({{-1.2f, y, z}, {1.2f, 0.4f - y, -z}});
  }
  cases.push_back({"bunched", {}});
  for (int i = 0; i < 40; ++i)
    cases.back().ropes.push_back({{-1.0f, 0.05f + 0.01f * static_cast<float>(i), 0.0f},
                                  {1.0f, 0.05f + 0.01f * static_cast<float>(i), 0.01f}});
  cases.back().ropes.push_back({{40.0f, 0.05f, 0.0f}, {42.0f, 0.05f, 0.0f}});
  for (const Case& c : cases) {
    int pairs[2] = {}, tests[2] = {};
    for (int sweep = 0; sweep < 2; ++sweep) {
      SolverDef def;
      def.sweepPairs = sweep == 1;
      Solver solver(def);
      for (std::size_t i = 0; i < c.ropes.size(); ++i)
        AddRope(solver, c.ropes[i].first, c.ropes[i].second, 40, 0.05f, static_cast<int>(i), true,
                true);
      solver.Step(kDt);
      pairs[sweep] = solver.Stats().candidatePairs;
      tests[sweep] = solver.Stats().hashEntries;
    }
    EXPECT_GT(pairs[0], 0) << c.name;
    EXPECT_EQ(pairs[0], pairs[1]) << c.name;
    if (std::string(c.name) == "crossing") {
      EXPECT_NE(tests[0], tests[1]) << "the sweep ran";
    }
  }
}

}  // namespace rope
