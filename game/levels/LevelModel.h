// levels::LevelModel: a level on paper. Ropes run from head anchors in a row to handles in a
// row of holes, so two straight ropes cross exactly when their anchors and holes come in
// opposite orders. What the straight picture misses is how ropes lie on one another: each pair
// carries a twist count, the number of signed half-turns between the two ropes (+1: the rope
// with the left anchor lies over the other at their crossing). A lifted handle passes over the
// ends of the ropes between its old and new hole, so a move changes each passed pair by one
// half-turn: moving right adds kPassSide, moving left subtracts it. A pair crosses on paper
// when its twist is odd, and touches when it is not 0, so a rope whose straight segment is free
// still stays while it is wrapped around another.
//
// After every drop each rope that touches no other rope leaves, and so, in the same drop, does
// one held only by ropes that left. The session keeps a BoardState of the board in play and
// judges by it, so the outcome of a move never hangs on how the ropes happen to swing. Solve
// searches the moves breadth first (a move is a handle to a free hole) and answers the fewest
// moves that clear the board.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/levels/BoardGeometry.h"

namespace levels {

inline constexpr int kMaxRopes = 4;
// Which side of the other ropes a lifted handle passes: +1 over them.
inline constexpr int kPassSide = 1;
// Deeper wraps than this are never worth making; the search prunes them.
inline constexpr int kMaxTwist = 2;

struct LevelLayout {
  int ropes = 2;
  int type = 0;
  std::array<int, kMaxRopes> holes{};
  // twist[i][k] for i < k; odd exactly when holes[i] > holes[k].
  std::array<std::array<int, kMaxRopes>, kMaxRopes> twist{};

  // Empty when consistent; else what is wrong.
  std::string Validate() const;
};

struct Action {
  int rope = 0;
  int hole = 0;
};

class BoardState {
 public:
  explicit BoardState(const LevelLayout& layout);

  int ropes() const { return ropes_; }
  bool Present(int rope) const { return holes_[rope] >= 0; }
  int Hole(int rope) const { return holes_[rope]; }
  int Twist(int i, int k) const;
  bool Crosses(int i, int k) const;
  bool Touches(int i, int k) const { return Twist(i, k) != 0; }
  bool IsFree(int hole) const;
  bool Won() const;
  int RemainingCount() const;

  // The handle of `rope` into the free `hole`; false (and no change) when the move would wrap
  // a pair deeper than kMaxTwist.
  bool Move(int rope, int hole);
  // The same move as the player makes it: no depth limit.
  void Carry(int rope, int hole);
  // The rope touches another rope still on the board.
  bool Held(int rope) const;
  // The rope left the board.
  void Remove(int rope);
  // The tangle check after a drop; answers the ropes that leave, ascending.
  std::vector<int> Drop();

  uint64_t Key() const;

 private:
  std::vector<int> Leaving() const;

  int ropes_;
  std::array<int, kMaxRopes> holes_{};
  std::array<std::array<int, kMaxRopes>, kMaxRopes> twist_{};
};

struct Solution {
  bool solved = false;
  int moves = 0;
  std::vector<Action> actions;
};

// The fewest moves that clear the board, within `maxMoves`.
Solution Solve(const LevelLayout& layout, int maxMoves = 14);
// Up to `limit` different solutions, shortest first, none longer than the minimum + `extra`.
std::vector<Solution> Solutions(const LevelLayout& layout, int limit, int extra, int maxMoves = 14);

// One line: "rope 1 -> hole 0, rope 0 -> hole 2".
std::string Describe(const std::vector<Action>& actions);

}  // namespace levels
