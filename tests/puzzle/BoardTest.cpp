// The board's parts: stand anchors, hole colliders, the hand, skins and camera views, and the
// rope actor's listening and retraction.
#include <gtest/gtest.h>

#include "game/levels/BoardGeometry.h"
#include "game/puzzle/CameraManager.h"
#include "game/puzzle/Gang.h"
#include "game/puzzle/HandlePin.h"
#include "game/puzzle/Hint.h"
#include "game/puzzle/Pin.h"
#include "game/puzzle/RopeActor.h"
#include "game/puzzle/RopeCursor.h"
#include "game/puzzle/RopeSolver.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"
#include "tests/puzzle/PuzzleFixture.h"

namespace puzzletest {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class BoardTest : public PuzzleFixture {};

// Layouts are read once per solver: a scene loaded again (a restart) reads them afresh
// instead of finding the last run's in a process-wide cache.
TEST(RopeLayouts, EachSolverReadsALayoutOnceAndTheNextReadsItAfresh) {
  engine::Resources::SetRoot(RG_ASSETS_DIR);
  const std::string path = "Blueprints/Hongb/Rope1/1";
  // Kept past the first solver's life, so the first layout stays allocated and the second cannot
  // land on the same address. That makes the pointer comparison below meaningful.
  std::shared_ptr<const rope::Blueprint> first;
  {
    RopeSolver solver;
    first = solver.Layout(path);
    EXPECT_EQ(solver.Layout(path), first);
  }
  RopeSolver next;
  const auto again = next.Layout(path);
  EXPECT_NE(again, first);
  EXPECT_EQ(again->Positions(), first->Positions());
  EXPECT_EQ(again->ActiveCount(), first->ActiveCount());
}

// The anchors are 0.6 apart and centred on the start point: for four, -0.9 + 0.6 * i gives -0.9,
// -0.3, 0.3 and 0.9. A single rope has no layout, so asking for 1 returns an empty result.
TEST_F(BoardTest, StandLaysOutAnchorsAroundItsStartPoint) {
  Start(2);
  Gang& gang = *session().gang;
  const float x0 = gang.startPoint->position().x;
  auto four = gang.GetPoints(4);
  ASSERT_TRUE(four);
  ASSERT_EQ(four->size(), 4u);
  const float expected[] = {-0.9f, -0.3f, 0.3f, 0.9f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR((*four)[i].x - x0, expected[i], 1e-5f);
  }
  EXPECT_FALSE(gang.GetPoints(1));
}

// The generator computes hole and anchor positions from its own constants while the game takes
// them from the scene. If one is moved without the other, the designed ropes no longer meet their
// pins, and this test is where it shows.
TEST_F(BoardTest, SceneAgreesWithTheLayoutGenerator) {
  Start(2);
  ASSERT_EQ(static_cast<int>(handles().points.size()), levels::kHoleCount);
  for (int h = 0; h < levels::kHoleCount; ++h) {
    const glm::vec3 p = handles().points[h]->position();
    const levels::Vec3 want = levels::HolePosition(h);
    EXPECT_NEAR(p.x, want.x, 1e-5f);
    EXPECT_NEAR(p.y, want.y, 1e-5f);
    EXPECT_NEAR(p.z, want.z, 1e-5f);
  }
  for (int type : {0, 1}) {
    session().gang->transform().position(type == 1 ? glm::vec3(0, 4.07f, -2.23f)
                                                   : glm::vec3(0, 2.0f, -2.23f));
    // Must follow the move of the stand, since pointsPos is worked out from where the stand is at
    // the time of the call.
    handles().SetHeadPoints(3);
    for (int r = 0; r < 3; ++r) {
      const levels::Vec3 want = levels::AnchorPosition(r, 3, type);
      EXPECT_NEAR(handles().pointsPos[r].x, want.x, 1e-5f);
      EXPECT_NEAR(handles().pointsPos[r].y, want.y, 1e-5f);
      EXPECT_NEAR(handles().pointsPos[r].z, want.z, 1e-5f);
    }
  }
  // Every hole shows on the portrait screen.
  for (int h = 0; h < levels::kHoleCount; ++h) {
    const glm::vec2 s = board().HoleScreen(h);
    EXPECT_GT(s.x, 0.0f);
    EXPECT_LT(s.x, 750.0f);
    EXPECT_GT(s.y, 0.0f);
    EXPECT_LT(s.y, 1334.0f);
  }
}

TEST_F(BoardTest, EffectPoolHoldsEveryEffectTheGameSpawns) {
  Start(2);
  const pool::SpawnPool* effects = pool::PoolManager::Find("Effects");
  ASSERT_NE(effects, nullptr);
  for (const char* name : {"effect_shengli", "effect_hexue", "effect_shoujianshe",
                           "effect_baoxiangxx", "effect_yan", "effect_hongbao"}) {
    EXPECT_TRUE(effects->HasPrefab(name)) << name;
  }
}

TEST_F(BoardTest, OnlyTheChosenHoleTakesTouches) {
  Start(2);
  // The ray goes through the hole's place on the screen and must strike that very hole; striking a
  // neighbour counts as a miss.
  auto hit = [&](int h) {
    engine::RaycastHit r;
    const glm::vec2 s = board().HoleScreen(h);
    return engine::Physics::Raycast(engine::Camera::main()->ScreenPointToRay({s.x, s.y, 0}), r) &&
           &r.transform() == handles().points[h];
  };
  handles().SetPointCollider(3);
  for (int h = 0; h < levels::kHoleCount; ++h) {
    EXPECT_EQ(hit(h), h == 3) << h;
  }
  handles().OpenPoints();
  for (int h = 0; h < levels::kHoleCount; ++h) {
    EXPECT_TRUE(hit(h)) << h;
  }
}

// The first level's hand has two steps, hole 3 and then hole 0, and at each step only that hole
// takes touches. A further Next uses the hand up: every hole opens, while the hand stays where it
// stood and remains in the session.
TEST_F(BoardTest, HandAdvancesThenOpensEveryHoleWhenUsedUp) {
  Start(1);
  Hint* hand = session().hint;
  ASSERT_NE(hand, nullptr);
  auto enabled = [&](int h) {
    return handles().points[h]->gameObject().GetComponent<engine::BoxCollider>()->enabled();
  };
  for (int h = 0; h < levels::kHoleCount; ++h) {
    EXPECT_EQ(enabled(h), h == 3) << h;
  }
  // The hand stands over the hole to touch, in view, at every step.
  auto standsOver = [&](int h) {
    const glm::vec3 at = hand->transform().position();
    EXPECT_NEAR(glm::distance(at, handles().points[h]->position() + Hint::kOverHole), 0.0f, 1e-4f);
    const glm::vec3 seen = engine::Camera::main()->WorldToScreenPoint(at);
    EXPECT_GT(seen.x, 0.0f);
    EXPECT_LT(seen.x, 750.0f);
    EXPECT_GT(seen.y, 0.0f);
    EXPECT_LT(seen.y, 1334.0f);
  };
  standsOver(3);
  // A tap the sequence does not allow shakes the hand, which then settles where it was.
  const glm::vec3 before = hand->transform().position();
  board().TapHole(5);
  // Three frames in, the shake is under way and the hand is measurably off its place; the second
  // run afterwards is ample for it to settle.
  board().Frames(3);
  EXPECT_GT(glm::distance(hand->transform().position(), before), 0.01f);
  board().Seconds(1.0);
  EXPECT_NEAR(glm::distance(hand->transform().position(), before), 0.0f, 1e-4f);
  EXPECT_EQ(board().HoleOf(0), 3);  // nothing was lifted
  // The step is taken directly, without a move on the board, so only the hand and the colliders
  // change.
  hand->Next();
  standsOver(0);
  for (int h = 0; h < levels::kHoleCount; ++h) {
    EXPECT_EQ(enabled(h), h == 0) << h;
  }
  const glm::vec3 at0 = hand->transform().position();
  hand->Next();  // used up
  for (int h = 0; h < levels::kHoleCount; ++h) {
    EXPECT_TRUE(enabled(h)) << h;
  }
  EXPECT_EQ(hand->transform().position(), at0);
  EXPECT_EQ(session().hint, hand);
}

TEST_F(BoardTest, NoHandPastTheFirstLevel) {
  Start(2);
  EXPECT_EQ(session().hint, nullptr);
  // Forgets what the host recorded while the level loaded, so the count below covers ShowHint
  // alone: past the first level it must neither make a hand nor report an event.
  host().Clear();
  session().ShowHint();
  EXPECT_EQ(session().hint, nullptr);
  EXPECT_EQ(host().CountOf("umengOnEvent"), 0u);
}

// Loading the level again must replace the hand and not add a second one. The old hand is only
// compared by address and never used again, and the two frames give its destruction time to happen
// before the roots are counted.
TEST_F(BoardTest, ReloadingTheFirstLevelKeepsOneHand) {
  Start(1);
  Hint* first = session().hint;
  session().LoadLevel(1);
  board().Frames(2);
  ASSERT_NE(session().hint, nullptr);
  EXPECT_NE(session().hint, first);
  int hands = 0;
  for (int i = 0; i < engine::Scene::Current()->rootCount(); ++i)
    hands += engine::Scene::Current()->GetRoot(i).GetComponent<Hint>() ? 1 : 0;
  EXPECT_EQ(hands, 1);
}

TEST_F(BoardTest, PinSkinShowsTheBaseAndTheWornModel) {
  Start(2);
  // Wearing 3 shows models 0 and 3; wearing 0 shows the base alone. Going from 3 to 0 also proves
  // that the model worn before is hidden again.
  for (int worn : {3, 0}) {
    info().currPin(worn);
    for (int e = 0; e < 2; ++e) {
      auto* pin = handles().ends[e]->gameObject().GetComponent<HandlePin>();
      for (int i = 0; i < static_cast<int>(pin->pins.size()); ++i)
        EXPECT_EQ(pin->pins[i]->gameObject().activeSelf(), i == 0 || i == worn) << worn << i;
    }
  }
}

// A skin changes the material but each rope keeps its own colour from ropeColors. Pin model 1
// takes its rope's colour for its emission as well, and of the seven stands only the chosen one is
// active.
TEST_F(BoardTest, SkinsKeepEachRopeItsColourAndModelOneGlows) {
  Start(2);
  info().currSkin(2);
  for (int r = 0; r < 4; ++r) {
    const glm::vec4 c = info().ropeColors[r];
    auto* mesh = session().ropes[r]->gameObject().GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(mesh->material().name, "Rope2");
    EXPECT_EQ(mesh->material().color, c) << r;
  }
  info().currPin(1);
  auto* pin = handles().ends[1]->gameObject().GetComponent<HandlePin>();
  auto* glowing = pin->pins[1]->meshs.at(0);
  EXPECT_EQ(glowing->material().color, info().ropeColors[1]);
  EXPECT_EQ(glowing->material().emissionColor, info().ropeColors[1]);
  info().currGang(4);
  for (int g = 0; g < 7; ++g)
    EXPECT_EQ(session().gang->gangs[g]->activeSelf(), g == 4) << g;
  info().currSkin(0);
  info().currPin(0);
  info().currGang(0);
}

// The skin and pin views set isMoving, which locks the board while they are shown. Going back to
// the game view has to clear it and bring the camera to the position noted at the start.
TEST_F(BoardTest, CameraViewsLockAndTheGameViewUnlocks) {
  Start(2);
  CameraManager* views = CameraManager::Instance();
  ASSERT_NE(views, nullptr);
  const glm::vec3 game = engine::Camera::main()->transform().position();
  views->SetSkinView();
  EXPECT_TRUE(handles().isMoving);
  EXPECT_NE(engine::Camera::main()->transform().position(), game);
  views->SetPinView();
  EXPECT_TRUE(handles().isMoving);
  session().SetHandle();
  views->SetGameView();
  EXPECT_FALSE(handles().isMoving);
  const glm::vec3 back = engine::Camera::main()->transform().position();
  EXPECT_NEAR(glm::distance(back, game), 0.0f, 1e-4f);
}

// Raises the solver's event by hand with an empty contact list, meaning that nothing touches. One
// report serves both listeners: ropes 0 and 1 leave together, only 2 and 3 stay in currRopes, and
// a rope that has left cannot be made to listen again.
TEST_F(BoardTest, ReportWithoutContactsTakesEveryListenerOff) {
  Start(16);
  RuntimeRope& r0 = *session().ropes[0];
  RuntimeRope& r1 = *session().ropes[1];
  r0.AddParticleCollision();
  r1.AddParticleCollision();
  r0.solver->solver().OnParticleCollision.Raise(r0.solver->solver(), {});
  EXPECT_TRUE(r0.isRemove);
  EXPECT_TRUE(r1.isRemove);
  EXPECT_FALSE(r0.IsListening());
  EXPECT_EQ(session().currRopes, (std::vector<int>{2, 3}));
  EXPECT_FALSE(handles().ends[0]->gameObject().activeSelf());
  r0.AddParticleCollision();  // gone: ignored
  EXPECT_FALSE(r0.IsListening());
}

// A listening rope is free on paper: one still lying against another waits a few steps for
// it to slide clear, then leaves anyway; it never stays for good.
TEST_F(BoardTest, AFreeRopeTouchingAnotherWaitsBrieflyThenLeaves) {
  Start(16);
  RuntimeRope& r0 = *session().ropes[0];
  rope::Solver& solver = r0.solver->solver();
  // Particles are numbered across the whole solver and FirstIndex is where a rope's own begin.
  // Thus own + 3 and other + 2 make a contact between rope 0 and rope 1.
  const int own = r0.rope->actor().FirstIndex();
  const int other = session().ropes[1]->rope->actor().FirstIndex();
  const std::vector<rope::Contact> touching{rope::Contact{own + 3, other + 2, 0.004f, {}}};
  r0.AddParticleCollision();
  // The rope holds on for kContactWait - 1 touching reports and leaves on the next one, raised
  // after the loop.
  for (int i = 1; i < RuntimeRope::kContactWait; ++i) {
    solver.OnParticleCollision.Raise(solver, touching);
    ASSERT_FALSE(r0.isRemove) << i;
    ASSERT_TRUE(r0.IsListening()) << i;
  }
  solver.OnParticleCollision.Raise(solver, touching);
  EXPECT_TRUE(r0.isRemove);
  EXPECT_FALSE(r0.IsListening());
  // The other rope's own contact does not hold a rope back at all.
  RuntimeRope& r1 = *session().ropes[1];
  r1.AddParticleCollision();
  // Rope 1 goes at its first report, without the wait. Here its particle is the second of the
  // pair, and rope 0 has already been removed.
  solver.OnParticleCollision.Raise(solver, {rope::Contact{own + 2, other + 3, 0.004f, {}}});
  EXPECT_TRUE(r1.isRemove);
}

TEST_F(BoardTest, RetractionEndsBelowOneAndNeverGoesNegative) {
  Start(16);
  // Lets the board run first, because the frame count expected below assumes a rope at its full
  // length.
  board().Seconds(2.2);
  RuntimeRope& r = *session().ropes[0];
  rope::Solver& solver = r.solver->solver();
  r.AddParticleCollision();
  solver.OnParticleCollision.Raise(solver, {});
  ASSERT_TRUE(r.isShou);
  int frames = 0;
  while (r.isShou && frames < 120) {
    board().Frames(1);
    ++frames;
    EXPECT_GE(r.cursor->Length(), 0.0f);
  }
  EXPECT_FALSE(r.isShou);
  // From the full length at 7.5 a second to below 1.
  const float full = session().levelConfig->type == 1 ? 5.0f : 4.0f;
  // From length 5 this is 4 / 7.5 * 60 = 32 frames, and from 4 it is 24, give or take 3.
  EXPECT_NEAR(frames, (full - 1.0f) / 7.5f * 60.0f, 3.0f);
  EXPECT_FALSE(handles().heads[0]->gameObject().activeSelf());
  EXPECT_FALSE(r.rope->HasBlueprint());

  // A long stall in one frame when the rope is short enough for it to overshoot zero.
  RuntimeRope& q = *session().ropes[1];
  q.AddParticleCollision();
  solver.OnParticleCollision.Raise(solver, {});
  // Each frame takes 7.5 / 60 = 0.125 off, so the loop stops just under 2. That is still above 1,
  // where the retraction would end by itself.
  for (int i = 0; i < 60 && q.cursor->Length() > 2.0f; ++i)
    board().Frames(1);
  ASSERT_TRUE(q.isShou);
  ASSERT_GT(q.cursor->Length(), 1.0f);
  // At 7.5 a second this one frame would take off far more than the 2 that are left, so the length
  // has to be held at zero or above.
  board().runtime().Frame(1.0);
  EXPECT_GE(q.cursor->Length(), 0.0f);
  for (int i = 0; i < 60 && q.isShou; ++i) {
    EXPECT_GE(q.cursor->Length(), 0.0f);
    board().Frames(1);
  }
  EXPECT_FALSE(q.isShou);
}

TEST_F(BoardTest, RestartGivesARetractingRopeItsFullLength) {
  Start(16);
  RuntimeRope& r = *session().ropes[0];
  r.AddParticleCollision();
  r.solver->solver().OnParticleCollision.Raise(r.solver->solver(), {});
  // Five frames take off only about 0.6, so the rope is still well inside its retraction when the
  // restart comes.
  board().Frames(5);
  ASSERT_TRUE(r.isShou);
  // Must undo everything the leaving did: both flags cleared, the rope's end and head active again
  // and, after time to settle, the full length restored.
  session().ReStart();
  EXPECT_FALSE(r.isShou);
  EXPECT_FALSE(r.isRemove);
  EXPECT_TRUE(handles().ends[0]->gameObject().activeSelf());
  EXPECT_TRUE(handles().heads[0]->gameObject().activeSelf());
  board().Seconds(2.5);
  EXPECT_NEAR(r.cursor->Length(), session().levelConfig->type == 1 ? 5.0f : 4.0f, 1e-3f);
}

}  // namespace
}  // namespace puzzletest
