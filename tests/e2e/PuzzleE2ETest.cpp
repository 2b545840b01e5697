// Levels played headless through the real input path: the pointer goes to the screen
// projection of a hole, the engine's input takes it, and the runtime advances frames through
// the handle controller, the session, the tweens and the rope solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/automation/StateDump.h"
#include "game/harness/PuzzleHarness.h"
#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/puzzle/Hint.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Random.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/native/HostBridge.h"
#include "platform/native/ScriptedHost.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"

namespace {

class PuzzleE2E : public ::testing::Test {
 protected:
  void Start(int level) {
    native::InstallHost(std::make_unique<native::ScriptedHost>());
    board_ = std::make_unique<levelcheck::PuzzleHarness>(RG_ASSETS_DIR, level);
    board_->session().OnWin.Add([this] { ++wins_; });
    board_->session().OnFail.Add([this] { ++fails_; });
    board_->session().OnRopeHint.Add([this](int i) { hints_.push_back(i); });
    handles().OnDown.Add([this] { ++downs_; });
    handles().OnMove.Add([this] { ++moves_; });
    handles().OnMoving.Add([this] { ++glides_; });
  }
  void TearDown() override {
    board_.reset();
    AdControl::Depose();
    AndroidControl::Depose();
    native::InstallHost(nullptr);
  }
  levelcheck::PuzzleHarness& board() { return *board_; }
  MyGameManager& session() { return MyGameManager::Instance(); }
  RopeHandleControl& handles() { return *session().handleControl; }
  int FreeHole(int notThis = -1) const {
    for (int h = 0; h < board_->HoleCount(); ++h)
      if (board_->RopeIn(h) < 0 && h != notThis) return h;
    return -1;
  }
  // A move to a free hole with no rope end in between: on paper nothing changes, so no rope
  // leaves. Answers false when no handle has such a move.
  bool QuietMove() {
    for (int r : session().currRopes) {
      const int from = board_->HoleOf(r);
      for (int step : {-1, 1}) {
        const int to = from + step;
        if (to >= 0 && to < board_->HoleCount() && board_->RopeIn(to) < 0) {
          board_->Move(from, to);
          return true;
        }
      }
    }
    return false;
  }
  int Spawned(const char* effect) const {
    return pool::PoolManager::Get("Effects").CountSpawned(effect);
  }

  std::unique_ptr<levelcheck::PuzzleHarness> board_;
  int wins_ = 0, fails_ = 0, downs_ = 0, moves_ = 0, glides_ = 0;
  std::vector<int> hints_;
};

TEST_F(PuzzleE2E, FirstLevelWithTheHand) {
  Start(1);
  ASSERT_NE(session().hint, nullptr);
  int effectsAtWin = -1;
  session().OnWin.Add([&] { effectsAtWin = Spawned("effect_shengli"); });
  const int other = board().HoleOf(1);
  // Only hole 3 takes a touch: the other rope's hole does nothing.
  board().TapHole(other);
  board().Frames(14);
  EXPECT_EQ(handles().currHandle, nullptr);
  board().TapHole(3);
  board().Frames(14);
  ASSERT_NE(handles().currHandle, nullptr);
  // Now only hole 0: a free hole elsewhere is no target.
  board().TapHole(FreeHole(0) == 0 ? 5 : FreeHole(0));
  board().Frames(20);
  EXPECT_EQ(glides_, 0);
  EXPECT_NE(handles().currHandle, nullptr);
  board().TapHole(0);
  board().Settle();
  board().Frames(3);
  EXPECT_EQ(glides_, 1);
  EXPECT_EQ(hints_, (std::vector<int>{2}));
  EXPECT_EQ(wins_, 1);
  EXPECT_EQ(effectsAtWin, 0);
  EXPECT_EQ(Spawned("effect_shengli"), 1);
  EXPECT_EQ(session().hint, nullptr);
  EXPECT_TRUE(handles().isMoving);
  board().Seconds(1.0);
  for (int r = 0; r < 2; ++r) {
    EXPECT_FALSE(handles().heads[r]->gameObject().activeSelf());
  }
}

TEST_F(PuzzleE2E, DragAndReleaseOverAFreeHole) {
  Start(2);
  const int from = board().HoleOf(0);
  const int to = FreeHole();
  ASSERT_GE(to, 0);
  int downsAtMove = -1;
  handles().OnMove.Add([&] { downsAtMove = downs_; });
  board().Drag(from, to);
  EXPECT_EQ(moves_, 1);  // at the release, before the drop has settled
  EXPECT_EQ(downsAtMove, 0);
  board().Frames(13);
  EXPECT_EQ(downs_, 1);
  EXPECT_EQ(glides_, 0);
  board().Frames(3);
  EXPECT_TRUE(board().HoleOf(0) == to || board().RopesLeft() < 2);
}

TEST_F(PuzzleE2E, ReleaseOverAnOccupiedHoleSendsTheHandleBack) {
  Start(2);
  const int from = board().HoleOf(0);
  const int occupied = board().HoleOf(1);
  board().Drag(from, occupied);
  board().Settle();
  EXPECT_EQ(moves_, 0);
  EXPECT_EQ(downs_, 1);
  EXPECT_EQ(board().HoleOf(0), from);
}

TEST_F(PuzzleE2E, TapOnAnOccupiedHoleWhileAHandleIsLifted) {
  Start(2);
  const int from = board().HoleOf(0);
  board().TapHole(from);
  board().Frames(14);
  ASSERT_NE(handles().currHandle, nullptr);
  // The press does nothing: the handle stays lifted.
  const glm::vec2 occupied = board().HoleScreen(board().HoleOf(1));
  engine::Input::PointerMove(occupied);
  engine::Input::PointerDown(occupied);
  board().Frames(1);
  EXPECT_NE(handles().currHandle, nullptr);
  EXPECT_FALSE(handles().isMoving);
  EXPECT_EQ(downs_ + moves_ + glides_, 0);
  // The release over it sends the handle home: a drop with its tangle check, but no move.
  engine::Input::PointerUp(occupied);
  board().Frames(1);
  board().Settle();
  EXPECT_EQ(downs_, 1);
  EXPECT_EQ(moves_ + glides_, 0);
  EXPECT_EQ(board().HoleOf(0), from);
  EXPECT_EQ(board().RopesLeft(), 2);
}

TEST_F(PuzzleE2E, QuickTapLeavesTheHandleLiftedForAGlide) {
  Start(2);
  const int from = board().HoleOf(0);
  board().TapHole(from);  // the release comes during the lift and is not seen
  board().Frames(14);
  ASSERT_NE(handles().currHandle, nullptr);
  EXPECT_FALSE(handles().isMoving);
  // The farthest free hole: 0.2 s for every unit of x.
  int to = -1;
  float dx = 0.0f;
  for (int h = 0; h < board().HoleCount(); ++h) {
    const float d =
        std::fabs(handles().points[from]->position().x - handles().points[h]->position().x);
    if (board().RopeIn(h) < 0 && h != from && d > dx) {
      to = h;
      dx = d;
    }
  }
  ASSERT_GE(to, 0);
  board().TapHole(to);  // two frames
  EXPECT_EQ(glides_, 1);
  const int frames = static_cast<int>(dx * 0.2f * 60.0f);
  board().Frames(frames - 4);
  EXPECT_EQ(downs_, 0);
  board().Frames(6);
  EXPECT_EQ(downs_, 1);
  EXPECT_EQ(moves_, 1);
}

TEST_F(PuzzleE2E, TapOnTheLiftedHandlesOwnHoleDropsItBack) {
  Start(2);
  const int from = board().HoleOf(0);
  board().TapHole(from);
  board().Frames(14);
  board().TapHole(from);
  board().Frames(14);
  EXPECT_EQ(downs_, 1);
  EXPECT_EQ(moves_ + glides_, 0);
  EXPECT_EQ(board().HoleOf(0), from);
}

TEST_F(PuzzleE2E, LevelAboveTheLastIsReplacedByOneFromThirtyToFiftyThree) {
  platform::Random::SetFreshSeedSource([] { return uint64_t{42}; });
  Start(60);
  platform::Random::SetFreshSeedSource(nullptr);
  const int level = MyGameInfo::Instance().currLevel();
  EXPECT_GE(level, 30);
  EXPECT_LE(level, 53);
  EXPECT_EQ(session().levelConfig->level, level);
  EXPECT_EQ(board().RopesLeft(), session().levelConfig->ropeNumber);
}

TEST_F(PuzzleE2E, StepChallengeLostOnItsLastMoveAndRevivedWithHalf) {
  Start(2);
  const auto* row = MyGameInfo::Instance().GetChallengeLevelsConfig(1);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->challengeType, 1);
  session().LoadChallengeLevel(1);
  board().Frames(2);
  // Moves that change nothing until the limit is reached.
  for (int i = 0; i < row->steps; ++i)
    ASSERT_TRUE(QuietMove()) << i;
  board().Seconds(0.7);
  ASSERT_GE(board().RopesLeft(), 2);
  EXPECT_EQ(fails_, 1);
  session().SetHandle();
  const auto before = board().RopesLeft();
  session().OnResurgence();
  EXPECT_EQ(session().steps, row->steps / 2);
  EXPECT_TRUE(session().isResurgence);
  EXPECT_FALSE(handles().isMoving);
  EXPECT_EQ(board().RopesLeft(), before);  // the ropes stay where they are
  ASSERT_TRUE(QuietMove());
  EXPECT_EQ(session().steps, row->steps / 2 - 1);
  EXPECT_EQ(fails_, 1);
}

TEST_F(PuzzleE2E, NormalLevelAfterAChallengeCountsNoMovesAndCannotBeLost) {
  Start(2);
  session().LoadChallengeLevel(1);
  board().Frames(2);
  const auto* row = session().challengeLevelConfig;
  for (int i = 0; i < row->steps; ++i)
    ASSERT_TRUE(QuietMove()) << i;
  // The last move's wait is still running: a restart cancels it.
  ASSERT_TRUE(handles().isMoving || session().steps == 0);
  session().ReStart();
  board().Seconds(1.0);
  EXPECT_EQ(fails_, 0);
  EXPECT_FALSE(session().IsChallengeLevel());
  const int steps = session().steps;
  ASSERT_TRUE(QuietMove());
  EXPECT_EQ(session().steps, steps);
  board().Seconds(1.0);
  EXPECT_EQ(fails_, 0);
}

}  // namespace

namespace {

// The automation dump names each rope's hole: -1 while lifted and for ropes not in the level.
TEST_F(PuzzleE2E, TheDumpNamesTheHoleOfEveryHandle) {
  Start(5);
  auto holes = [] { return automation::DumpState(true, {}, {})["session"]["handleHoles"]; };
  const int from = board().HoleOf(0);
  EXPECT_EQ(holes(), nlohmann::json({from, board().HoleOf(1), -1, -1}));
  board().TapHole(from);
  board().Frames(14);
  EXPECT_EQ(holes()[0], -1);  // up in the air
  const int to = FreeHole(from);
  board().TapHole(to);
  board().Settle();
  const bool stayed = std::find(session().currRopes.begin(), session().currRopes.end(), 0) !=
                      session().currRopes.end();
  EXPECT_EQ(holes()[0], stayed ? to : -1);
}

}  // namespace
