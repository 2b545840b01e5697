// The levels on paper: the move rules of the model, and the designed levels and their rows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/levels/LayoutReader.h"
#include "game/levels/LevelDesign.h"
#include "game/levels/LevelModel.h"

namespace {

using levels::BoardState;
using levels::LevelLayout;

// A two-rope layout. Ropes hang from the stand in index order, so they cross when h0 is greater
// than h1; twist[0][1] then says which one lies on top. The last two holes belong to no rope here.
LevelLayout Two(int h0, int h1, int twist) {
  LevelLayout l;
  l.ropes = 2;
  l.holes = {h0, h1, 0, 0};
  l.twist[0][1] = twist;
  return l;
}

// Rope 0 goes from hole 3 to hole 0, left of rope 1 in hole 1. The crossing is undone and one drop
// releases both.
TEST(LevelModelTest, MovingTheTopRopeBackFreesBoth) {
  BoardState s(Two(3, 1, 1));
  EXPECT_TRUE(s.Crosses(0, 1));
  ASSERT_TRUE(s.Move(0, 0));
  EXPECT_EQ(s.Drop(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(s.Won());
}

// From hole 1 to 4 the lower rope passes rope 0 in hole 3. The ends are then in order, so the pair
// no longer crosses, yet it is wrapped and nothing drops: not crossing does not make a rope free.
// The way back must restore the twist of 1 exactly.
TEST(LevelModelTest, MovingTheLowerRopeAcrossWrapsIt) {
  BoardState s(Two(3, 1, 1));
  ASSERT_TRUE(s.Move(1, 4));  // passes over rope 0's end
  EXPECT_FALSE(s.Crosses(0, 1));
  EXPECT_TRUE(s.Touches(0, 1));
  EXPECT_TRUE(s.Drop().empty());
  ASSERT_TRUE(s.Move(1, 2));  // back: unwrapped, crossing again
  EXPECT_TRUE(s.Crosses(0, 1));
  EXPECT_EQ(s.Twist(0, 1), 1);
}

TEST(LevelModelTest, RopeFreedByAnotherLeavingWaitsForTheNextDrop) {
  // Rope 2 is wrapped round rope 1 only; rope 1 crosses rope 0.
  LevelLayout l;
  l.ropes = 3;
  l.holes = {2, 1, 4, 0};
  l.twist[0][1] = 1;
  // Ropes 1 and 2 sit in holes 1 and 4, in order, so they do not cross; a twist of 2 marks them as
  // wrapped.
  l.twist[1][2] = 2;
  ASSERT_EQ(l.Validate(), "");
  BoardState s(l);
  // Frees rope 0 alone, since 1 and 2 still hold each other. That is why no solution can have
  // fewer than two moves.
  ASSERT_TRUE(s.Move(0, 0));
  EXPECT_EQ(s.Drop(), (std::vector<int>{0}));
  EXPECT_FALSE(s.Won());
  const auto solution = levels::Solve(l);
  ASSERT_TRUE(solution.solved);
  EXPECT_GE(solution.moves, 2);
}

// Validate returns an empty string for a possible layout and a message otherwise. Turned down here
// are two ropes in one hole, a crossing with twist 0, a twist of 1 on ropes that do not cross, and
// a hole number off the board. Solve must report an impossible layout as unsolved.
TEST(LevelModelTest, LayoutsThatCannotBeAreRejected) {
  EXPECT_NE(Two(1, 1, 0).Validate(), "");
  EXPECT_NE(Two(3, 1, 0).Validate(), "");  // crossing without an order
  EXPECT_NE(Two(1, 3, 1).Validate(), "");
  EXPECT_NE(Two(1, 9, 0).Validate(), "");
  EXPECT_FALSE(levels::Solve(Two(1, 1, 0)).solved);
}

TEST(LevelModelTest, SolutionsComeShortestFirstAndDistinct) {
  const auto all = levels::Solutions(Two(5, 0, -1), 10, 2);
  ASSERT_FALSE(all.empty());
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(all[i - 1].moves, all[i].moves);
  std::set<std::string> seen;
  // insert reports false for a text already in the set, so two solutions with the same actions
  // fail here.
  for (const auto& s : all)
    EXPECT_TRUE(seen.insert(levels::Describe(s.actions)).second);
}

class DesignTest : public ::testing::Test {
 protected:
  // The whole design is computed once for the suite and shared by its tests, which must therefore
  // only read it.
  static void SetUpTestSuite() {
    design_ = new std::vector<ropegen::DesignedLevel>(ropegen::DesignAll());
  }
  static void TearDownTestSuite() { delete design_; }
  static std::vector<ropegen::DesignedLevel>* design_;
};
std::vector<ropegen::DesignedLevel>* DesignTest::design_ = nullptr;

TEST_F(DesignTest, FirstLevelIsTheHandsMove) {
  const auto& one = design_->front();
  ASSERT_EQ(one.number, 1);
  BoardState s(one.layout);
  ASSERT_EQ(s.Hole(0), 3);
  ASSERT_TRUE(s.Move(0, 0));
  EXPECT_EQ(s.Drop().size(), 2u);  // one drop frees both
  EXPECT_TRUE(s.Won());
}

TEST_F(DesignTest, CurveRisesFromTwoRopesToFour) {
  int lastMoves = 0, highs = 0, lows = 0;
  for (const auto& d : *design_) {
    if (d.challenge) continue;
    if (d.number <= 5) {
      EXPECT_EQ(d.layout.ropes, 2) << d.number;
    }
    if (d.number > 40) {
      EXPECT_GE(d.layout.ropes, 3) << d.number;
    }
    (d.layout.type == 1 ? highs : lows) += 1;
    if (d.layout.ropes == 4) {
      // Among four-rope levels the moves needed may drop by at most one from the level before:
      // after 8, 7 passes and 6 fails. lastMoves starts at 0, so the first of them always passes.
      EXPECT_GE(d.moves + 1, lastMoves) << d.number;
    }
    if (d.layout.ropes == 4) lastMoves = d.moves;
  }
  EXPECT_GT(highs, 10);
  EXPECT_GT(lows, 10);
}

TEST_F(DesignTest, PigCountdownReachesZeroAndRestarts) {
  int previous = -1;
  int pigs = 0;
  for (const auto& d : *design_) {
    if (d.challenge) continue;
    EXPECT_GE(d.havePig, 0);
    // While the count is above 0 the next level must show one less, such as 3, 2, 1, 0; after 0 it
    // may start again from any value. The initial -1 leaves the first level unchecked, and
    // challenges are skipped because they stand outside the countdown.
    if (previous > 0) {
      EXPECT_EQ(d.havePig, previous - 1) << d.number;
    }
    pigs += d.havePig == 0 ? 1 : 0;
    previous = d.havePig;
  }
  EXPECT_GE(pigs, 10);
}

TEST_F(DesignTest, StepChallengesAllowAtLeastTheirMinimum) {
  int challenges = 0;
  for (const auto& d : *design_) {
    if (!d.challenge) continue;
    ++challenges;
    // A challenge solvable in 6 moves may allow 6, 7 or 8 steps, so it can be won but leaves
    // little room.
    EXPECT_GE(d.steps, d.moves) << d.number;
    EXPECT_LE(d.steps, d.moves + 2) << d.number;
    EXPECT_GT(d.time, 0.0f);
  }
  EXPECT_EQ(challenges, ropegen::kChallengeCount);
}

// The checker reads the board back from the layouts; it must read what was designed.
TEST_F(DesignTest, LayoutsReadBackAsDesigned) {
  for (const auto& d : *design_) {
    // The layout is turned into rope curves and read back from the curves alone. Only pairs with k
    // above i are compared, the half of twist that the layouts fill in.
    const auto paths = ropegen::RopePaths(d.layout);
    std::vector<levels::RopeShape> shapes;
    for (int i = 0; i < d.layout.ropes; ++i)
      shapes.push_back({d.layout.holes[i], paths[i]});
    const LevelLayout back = levels::ReadLayout(shapes, d.layout.type);
    for (int i = 0; i < d.layout.ropes; ++i)
      for (int k = i + 1; k < d.layout.ropes; ++k)
        EXPECT_EQ(back.twist[i][k], d.layout.twist[i][k]) << d.number << " " << i << k;
    for (const auto& p : paths) {
      float length = 0.0f;
      // Adds up the straight pieces between neighbouring points; the sum must stay under the
      // length a rope has for this stand type.
      for (std::size_t j = 1; j < p.size(); ++j) {
        const float dx = p[j].x - p[j - 1].x, dy = p[j].y - p[j - 1].y, dz = p[j].z - p[j - 1].z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
      }
      EXPECT_LT(length, levels::RopeLength(d.layout.type)) << d.number;  // never starts taut
    }
  }
}

}  // namespace
