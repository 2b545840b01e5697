// The board as a player meets it: framed on every screen shape, at rest when it shows, each
// rope tied to its handle through a move, and judged by how the ropes wrap, not by how they
// happen to swing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/boot/MainGame.h"
#include "game/levels/BoardGeometry.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/rope/Solver.h"
#include "tests/puzzle/PuzzleFixture.h"

namespace puzzletest {
namespace {

class PlayTest : public PuzzleFixture {
 protected:
  void TearDown() override {
    engine::Screen::Set(750, 1334);
    PuzzleFixture::TearDown();
  }

  // Every particle position of the ropes on the board.
  std::vector<glm::vec3> Positions() {
    std::vector<glm::vec3> out;
    for (int id : session().currRopes) {
      RopeActor* a = session().ropes[static_cast<std::size_t>(id)]->rope;
      std::vector<glm::vec3> p;
      a->actor().CopyPositions(p);
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  }

  // Loads every level and challenge row in turn.
  template <class Fn>
  void EveryRow(Fn&& fn) {
    for (const auto& r : info().Config().Levels()->elements) {
      info().currLevel(r.level);
      session().LoadLevel(r.level);
      fn("level " + std::to_string(r.level));
    }
    for (const auto& r : info().Config().ChallengeLevels()->elements) {
      session().LoadChallengeLevel(r.level);
      fn("challenge " + std::to_string(r.level));
    }
  }
};

// The stand, its anchors and the holes lie between the in-level screen's title and pig-count
// line (pinned to the top, 380 design units down) and its bottom buttons (pinned to the bottom,
// from 234 units above it), on every shape of phone: 4:3, 16:9, 19.5:9 and 20:9.
TEST_F(PlayTest, EveryRowShowsItsStandAnchorsAndHolesBetweenTheBars) {
  Start(2);
  struct Shape {
    int w, h;
  };
  for (const Shape s : {Shape{750, 1000}, Shape{750, 1334}, Shape{886, 1920}, Shape{864, 1920}}) {
    engine::Screen::Set(s.w, s.h);
    engine::Camera* cam = engine::Camera::main();
    cam->fieldOfView(MainGame::FieldOfView(s.w, s.h));
    const float scale =
        std::min(static_cast<float>(s.w) / 750.0f, static_cast<float>(s.h) / 1334.0f);
    const float barTop = 380.0f * scale;
    const float barBottom = static_cast<float>(s.h) - 234.0f * scale;
    EveryRow([&](const std::string& row) {
      std::vector<glm::vec3> points;
      for (int id : session().currRopes) {
        const glm::vec3 a = handles().Head(id)->position();
        points.push_back(a);
        points.push_back({-1.4f, a.y, a.z});  // the stand's bar, end to end
        points.push_back({1.4f, a.y, a.z});
      }
      for (engine::Transform* hole : handles().points) {
        points.push_back(hole->position());
        points.push_back(hole->position() + glm::vec3(0.0f, 0.55f, 0.0f));  // a pin's head
      }
      for (const glm::vec3& p : points) {
        const glm::vec3 at = cam->WorldToScreenPoint(p);
        const float fromTop = static_cast<float>(s.h) - at.y;
        EXPECT_GT(fromTop, barTop) << row << " at " << s.w << "x" << s.h;
        EXPECT_LT(fromTop, barBottom) << row << " at " << s.w << "x" << s.h;
        EXPECT_GT(at.x, 0.0f) << row;
        EXPECT_LT(at.x, static_cast<float>(s.w)) << row;
      }
    });
  }
}

// Two rows on one board would be one level twice (the paper board: holes and how the ropes lie).
TEST_F(PlayTest, NoTwoRowsShareABoard) {
  Start(2);
  std::vector<std::pair<std::string, levels::LevelLayout>> boards;
  EveryRow([&](const std::string& row) { boards.emplace_back(row, session().paper); });
  for (std::size_t a = 0; a < boards.size(); ++a) {
    for (std::size_t b = a + 1; b < boards.size(); ++b) {
      const levels::LevelLayout &x = boards[a].second, &y = boards[b].second;
      EXPECT_FALSE(x.ropes == y.ropes && x.type == y.type && x.holes == y.holes &&
                   x.twist == y.twist)
          << boards[a].first << " and " << boards[b].first;
    }
  }
}

// A rope lies around the pins it meets, not through them.
TEST_F(PlayTest, NoRopeLiesThroughAPin) {
  Start(2);
  int inside = 0;
  EveryRow([&](const std::string& row) {
    for (int pin : session().currRopes) {
      const glm::vec3 base = handles().End(pin)->position();
      for (int id : session().currRopes) {
        if (id == pin) continue;
        std::vector<glm::vec3> p;
        session().ropes[static_cast<std::size_t>(id)]->rope->actor().CopyPositions(p);
        for (const glm::vec3& q : p) {
          const float across = glm::length(glm::vec2(q.x - base.x, q.z - base.z));
          if (across < 0.1f && q.y > base.y && q.y < base.y + 0.3f) {
            ++inside;
            ADD_FAILURE() << row << ": rope " << id << " inside the pin of rope " << pin;
          }
        }
      }
    }
  });
  EXPECT_EQ(inside, 0);
}

TEST_F(PlayTest, ABoardIsAtRestWhenItShows) {
  Start(2);
  for (int level : {6, 16, 38}) {
    info().currLevel(level);
    session().LoadLevel(level);
    const auto shown = Positions();
    board().Seconds(3.0);
    const auto later = Positions();
    ASSERT_EQ(shown.size(), later.size());
    float moved = 0.0f;
    for (std::size_t i = 0; i < shown.size(); ++i)
      moved = std::max(moved, glm::distance(shown[i], later[i]));
    EXPECT_LT(moved, 0.05f) << "level " << level;
  }
}

// The rope's end rides on its handle's collar at every frame of a lift, a glide and a drop.
TEST_F(PlayTest, ARopeEndStaysOnItsHandleThroughAMove) {
  Start(5);
  const int rope = board().RopeIn(board().HoleOf(0)) == 0 ? 0 : 1;
  const int from = board().HoleOf(rope);
  int to = 0;
  while (board().RopeIn(to) >= 0 || to == from)
    ++to;
  RuntimeRope& r = *session().ropes[static_cast<std::size_t>(rope)];
  const float radius = r.rope->actor().Radius();
  float worst = 0.0f;
  auto look = [&] {
    const glm::vec3 end = r.rope->solver()->solver().Position(r.rope->actor().FirstIndex());
    const glm::vec3 collar =
        handles().End(rope)->position() + glm::vec3(0.0f, levels::kEndLiftY, 0.0f);
    worst = std::max(worst, glm::distance(end, collar));
  };
  board().TapHole(from);
  for (int i = 0; i < 30; ++i) {
    board().Frames(1);
    look();
  }
  board().TapHole(to);
  for (int i = 0; i < 90; ++i) {
    board().Frames(1);
    look();
  }
  EXPECT_LT(worst, radius);
}

// Two ropes that do not cross but wrap each other stay on the board: a rope leaves only when it
// wraps no rope still there. One that the move frees leaves within half a second of the drop.
TEST_F(PlayTest, AWrappedPairStaysAndAFreedRopeLeavesSoon) {
  Start(2);
  // The first level whose board allows a first move that wraps a pair without crossing it.
  int rope = -1, hole = -1;
  for (int level = 2; level <= 10 && rope < 0; ++level) {
    info().currLevel(level);
    session().LoadLevel(level);
    const levels::BoardState start = session().Board();
    for (int r = 0; r < start.ropes() && rope < 0; ++r) {
      for (int h = 0; h < levels::kHoleCount && rope < 0; ++h) {
        if (!start.IsFree(h)) continue;
        levels::BoardState next = start;
        next.Carry(r, h);
        for (int k = 0; k < start.ropes(); ++k) {
          if (k != r && std::abs(next.Twist(r, k)) == 2 && next.RemainingCount() == 2) {
            rope = r;
            hole = h;
          }
        }
      }
    }
  }
  ASSERT_GE(rope, 0) << "no early level has a wrapping first move";
  board().Move(board().HoleOf(rope), hole);
  board().Seconds(2.0);
  EXPECT_EQ(board().RopesLeft(), 2);
  EXPECT_TRUE(session().intersectionRope.empty());  // straight, they are apart

  // Level 1's move frees both ropes.
  info().currLevel(1);
  session().LoadLevel(1);
  int dropped = -1, left = -1;
  handles().OnDown.Add([&] { dropped = engine::Time::frameCount(); });
  for (RuntimeRope* r : session().ropes)
    r->OnLeave.Add([&](int) { left = engine::Time::frameCount(); });
  board().Move(3, 0);
  board().Seconds(1.0);
  EXPECT_TRUE(board().Won());
  EXPECT_LE(static_cast<double>(left - dropped) / 60.0, 0.5);
}

}  // namespace
}  // namespace puzzletest
