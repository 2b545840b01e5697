// The level session: loading rows, the pair list, removals, the win and the pacing rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "game/puzzle/Gang.h"
#include "game/puzzle/HandlePoint.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/GameObject.h"
#include "tests/puzzle/PuzzleFixture.h"

namespace puzzletest {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

class SessionTest : public PuzzleFixture {};

// A level past the last is swapped for a random one, and the drawn number is written back to
// currLevel. The loaded row and the saved level must therefore agree afterwards.
TEST_F(SessionTest, LevelsPastTheLastReplayOneFromThirtyToFiftyThree) {
  Start(1);
  for (int seed = 0; seed < 6; ++seed) {
    // The seed is captured by value, so the six rounds feed 0, 7919, 15838 and so on up to 39595.
    // Each load draws from a known seed and a failure can be repeated.
    platform::Random::SetFreshSeedSource([seed] { return static_cast<uint64_t>(seed * 7919); });
    session().LoadLevel(55);
    const int drawn = info().currLevel();
    EXPECT_GE(drawn, 30);
    EXPECT_LE(drawn, 53);
    EXPECT_EQ(session().levelConfig->level, drawn);
  }
  // The source is set through a static call and would outlive this test if it were left in place.
  platform::Random::SetFreshSeedSource(nullptr);
  // Level 54 still has its own row. A redraw would overwrite this value with something from 30 to
  // 53, so reading 54 afterwards shows that none took place.
  info().currLevel(54);
  session().LoadLevel(54);
  EXPECT_EQ(session().levelConfig->level, 54);
  EXPECT_EQ(info().currLevel(), 54);
}

// A row that is not in the tables is a clear error, not a read through a missing row.
TEST_F(SessionTest, ARowMissingFromTheTablesIsAClearError) {
  Start(1);
  // True only when the load throws std::out_of_range with exactly this text. A load that returns
  // normally gives false, and any other exception type leaves the lambda and fails the test.
  const auto says = [](const std::function<void()>& load, const std::string& text) {
    try {
      load();
    } catch (const std::out_of_range& e) {
      return std::string(e.what()) == text;
    }
    return false;
  };
  EXPECT_TRUE(says([this] { session().LoadChallengeLevel(99); }, "没有挑战配置：99"));
  EXPECT_TRUE(says([this] { session().LoadChallengeLevel(0); }, "没有挑战配置：0"));
  EXPECT_TRUE(says([this] { session().LoadLevel(0); }, "没有关卡配置：0"));
  // The board is still there for the next good load.
  session().LoadLevel(2);
  EXPECT_EQ(session().levelConfig->level, 2);
}

TEST_F(SessionTest, StandHeightFollowsTheRowType) {
  Start(1);
  for (int level : {2, 4}) {
    session().LoadLevel(level);
    const glm::vec3 p = session().gang->transform().position();
    EXPECT_FLOAT_EQ(p.y, session().levelConfig->type == 1 ? 4.07f : 2.0f) << level;
    EXPECT_FLOAT_EQ(p.z, -2.23f);
  }
}

// The pair list holds each two ropes once, smaller index first, running from the highest second
// index down. Three ropes give 3 pairs and four give 4 * 3 / 2 = 6. The order is compared too, so
// a change in how the list is built shows up here.
TEST_F(SessionTest, ThreeRopeLevelUsesTheFirstThreeRopes) {
  Start(6);
  ASSERT_EQ(session().levelConfig->ropeNumber, 3);
  EXPECT_EQ(session().currRopes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(session().ropeIds, (Pairs{{1, 2}, {0, 2}, {0, 1}}));
  EXPECT_FALSE(session().ropes[3]->gameObject().activeSelf());
  EXPECT_FALSE(handles().ends[3]->gameObject().activeSelf());
  for (int r = 0; r < 3; ++r) {
    EXPECT_GE(board().HoleOf(r), 0) << r;
  }
  session().LoadLevel(16);
  ASSERT_EQ(session().levelConfig->ropeNumber, 4);
  EXPECT_EQ(session().ropeIds, (Pairs{{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}}));
}

// Removing a rope drops the pairs that name it. From {1,2}, {0,2}, {0,1}, taking out rope 0 leaves
// {1,2}, and taking out rope 1 leaves nothing. The win must come with the third removal, not when
// the list runs empty.
TEST_F(SessionTest, LastRemovalWinsLocksAndLeavesOneQuietRope) {
  Start(6);
  int wins = 0;
  std::vector<int> hints;
  // This handler runs inside RemoveRope(2), so it sees isMoving still false, while the check after
  // the call finds it true.
  session().OnWin.Add([&] {
    ++wins;
    EXPECT_FALSE(handles().isMoving);  // raised before the lock and the effect
  });
  session().OnRopeHint.Add([&](int i) { hints.push_back(i); });
  // Zeroed so that the hint numbers start from a known count: the three removals raise two hints,
  // 2 and then 3.
  session().counter = 0;
  session().RemoveRope(0);
  EXPECT_EQ(session().ropeIds, (Pairs{{1, 2}}));
  // One left: no pair names a rope that has gone, so the last rope is judged on its own.
  session().RemoveRope(1);
  EXPECT_TRUE(session().ropeIds.empty());
  EXPECT_TRUE(session().ropes[2]->IsListening());
  EXPECT_EQ(wins, 0);
  session().RemoveRope(2);
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(handles().isMoving);
  EXPECT_EQ(hints, (std::vector<int>{2, 3}));
}

TEST_F(SessionTest, VibrationPulsesPairUpWithinHalfASecond) {
  Start(16);
  info().IsVibrator(1);
  // Drops what the host recorded during the start, so the count below covers this test's removals
  // alone.
  host().Clear();
  // Only the two removals made here: the ropes left behind must not leave on their own.
  auto quiet = [this] {
    // Has to run after each removal and before the next frames, because those frames could
    // otherwise let a remaining rope go and add pulses of its own.
    for (RuntimeRope* r : session().ropes)
      r->RemoveParticleCollision();
  };
  session().RemoveRope(0);
  quiet();
  board().Seconds(0.3);
  session().RemoveRope(1);
  quiet();
  board().Seconds(1.0);
  EXPECT_EQ(host().CountOf("vibrate"), 2u);
  // The game info is a singleton that TearDown does not reset, so the setting is switched off
  // again here.
  info().IsVibrator(0);
}

// One row: the pacing text, the level asked about, and whether a win ad is due there.
struct Pacing {
  const char* text;
  int level;
  bool due;
};

// With "5#3", levels 4 and 5 are not due but 6 and 9 are. With -1 as the second number, the first
// number is itself due: "2#-1" accepts 2 and 77 and refuses 1. A second number of 0 accepts level
// 0 for "0#0" but refuses 7, and a third field changes nothing.
TEST_F(SessionTest, WinPacing) {
  Start(1);
  const Pacing cases[] = {
      {"", 1, true},      {"5#3", 4, false},  {"5#3", 5, false}, {"5#3", 6, true},
      {"5#3", 9, true},   {"3#2", 3, false},  {"3#2", 4, true},  {"2#-1", 2, true},
      {"2#-1", 77, true}, {"2#-1", 1, false}, {"0#0", 0, true},  {"0#0", 7, false},
      {"3#0", 9, false},  {"5#3#9", 6, true},
  };
  for (const auto& c : cases) {
    // One session serves the whole table, so each text has to replace the rule left by the row
    // before.
    session().OnWinPacing(c.text);
    EXPECT_EQ(session().HaveWinIntAd(c.level), c.due) << '"' << c.text << "\" " << c.level;
  }
}

// The two sides fail differently. A bad win text leaves no parameters, which makes an ad due,
// while a bad fail text keeps the numbers read before it.
TEST_F(SessionTest, UnreadablePacingIsLeftUnsetWithAWarning) {
  Start(1);
  for (const char* text : {"abc", "5", "5#", "#3", "5#x"}) {
    platform::LogCapture log;
    session().OnWinPacing(text);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << text;
    EXPECT_TRUE(session().winExtraParams.empty()) << text;
    EXPECT_TRUE(session().HaveWinIntAd(3)) << text;
  }
  // Good values go in first, so the bad texts have something to spoil. "x#1" has a readable second
  // half, yet the interval must stay 7 and not become 1.
  session().OnFailPacing("2#7");
  EXPECT_EQ(session().failStar, 2);
  EXPECT_EQ(session().failInterval, 7);
  for (const char* text : {"2#", "x#1", "2#y"}) {
    platform::LogCapture log;
    session().OnFailPacing(text);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << text;
    EXPECT_EQ(session().failStar, 2) << text;
    EXPECT_EQ(session().failInterval, 7) << text;
  }
}

TEST_F(SessionTest, PacingIsAskedForWinThenFail) {
  Start(1);
  // This is a copy of the calls so far, so the later count has to ask the host again.
  const auto calls = host().CallsTo("GetExtraParams");
  ASSERT_EQ(calls.size(), 1u);  // the fail text is asked for once the win text came
  platform::LogCapture log;
  session().OnWinPacing("3#2");
  EXPECT_TRUE(log.Contains("胜利插屏信息：3#2"));
  EXPECT_EQ(host().CallsTo("GetExtraParams").size(), 2u);
}

TEST_F(SessionTest, RestartOpensTheMainScreenOnlyWhenClosed) {
  Start(2);
  int shown = 0;
  bool open = false;
  MyGameManager::IsOpenWindow = [&](const std::string& name) { return name == "MainView" && open; };
  // Showing the window also marks it open, so the second ReStart and the NextLevel find it open
  // and must not show it again.
  MyGameManager::ShowWind = [&](const std::string&) {
    ++shown;
    open = true;
  };
  session().ReStart();
  session().ReStart();
  EXPECT_EQ(shown, 1);
  session().NextLevel();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(info().currLevel(), 3);
}

// A load, normal or challenge, while a handle is lifted or on its way down leaves nothing of
// that move behind.
TEST_F(SessionTest, LoadEndsTheMoveInProgress) {
  Start(2);
  session().LoadChallengeLevel(1);
  // The starting holes of rope 0 are noted before anything is tapped, since the taps below move
  // it.
  const int challengeFrom = board().HoleOf(0);
  session().LoadLevel(2);
  const int levelFrom = board().HoleOf(0);
  int downs = 0;
  handles().OnDown.Add([&] { ++downs; });
  for (bool challenge : {false, true}) {
    // Phase 0 loads right after the tap, phase 1 once the handle is up, and phase 2 two frames
    // into the glide to a free hole.
    for (int phase : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << (challenge ? "challenge" : "level") << " " << phase);
      session().LoadLevel(2);
      board().Frames(1);
      board().TapHole(board().HoleOf(0));
      if (phase >= 1) board().Frames(14);  // lifted
      if (phase == 2) {
        int to = 0;
        // RopeIn is negative for an empty hole, so this stops at the first free one.
        while (board().RopeIn(to) >= 0)
          ++to;
        board().TapHole(to);  // gliding
        board().Frames(2);
      }
      downs = 0;
      if (challenge) {
        session().LoadChallengeLevel(1);
      } else {
        session().ReStart();
      }
      const int from = challenge ? challengeFrom : levelFrom;
      // Checked before another frame runs, so the load itself must have cleared this state.
      EXPECT_EQ(handles().currHandle, nullptr);
      EXPECT_FALSE(handles().canDraw);
      EXPECT_EQ(handles().lastHit, nullptr);
      EXPECT_FALSE(handles().isMoving);
      board().Seconds(1.5);
      EXPECT_EQ(downs, 0);  // the killed tween never finishes its drop
      EXPECT_EQ(board().HoleOf(0), from);
      EXPECT_EQ(handles().ends[0]->position(), handles().points[from]->position());
    }
  }
}

// The same countdown runs twice. ReStart cuts the first short and no fail arrives. The second is
// left alone and raises one, which shows that the handler works and the earlier zero means
// something.
TEST_F(SessionTest, LoadStopsTheLevelTimer) {
  Start(2);
  int fails = 0;
  session().OnFail.Add([&] { ++fails; });
  session().LoadChallengeLevel(3);
  session().CountDown(0.5f);
  session().ReStart();
  board().Seconds(1.0);
  EXPECT_EQ(fails, 0);
  session().LoadChallengeLevel(3);
  session().CountDown(0.5f);
  board().Seconds(1.0);
  EXPECT_EQ(fails, 1);
}

TEST_F(SessionTest, ThreeRopesHangFreeAfterTheirLayouts) {
  Start(6);
  board().Seconds(2.5);
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(session().ropes[r]->rope->HasBlueprint()) << r;
    EXPECT_NEAR(session().ropes[r]->cursor->Length(), 4.0f, 1e-3f) << r;
  }
}

}  // namespace
}  // namespace puzzletest
