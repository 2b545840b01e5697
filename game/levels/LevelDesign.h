// ropegen::LevelDesign: the game's levels as designed. A small table sets each level's rope
// count, stand height and the fewest moves it should take; a seeded search picks, for each,
// a hole assignment with over/under orders whose shortest solution (LevelModel) takes exactly
// that many moves. Level 1 is fixed: the tutorial hand only lets the player move the handle
// of hole 3 to hole 0. The same design yields the rows of both level tables.
#pragma once

#include <string>
#include <vector>

#include "game/levels/LevelModel.h"

namespace ropegen {

// The paper model lives with the game; the designer speaks it.
using namespace levels;

inline constexpr int kLevelCount = 54;
inline constexpr int kChallengeCount = 14;
// Challenge n uses layout number kChallengeLayoutBase + n; level n uses n.
inline constexpr int kChallengeLayoutBase = 100;

struct DesignedLevel {
  bool challenge = false;
  int number = 0;  // level or challenge number
  int layoutNumber = 0;
  LevelLayout layout;
  int moves = 0;  // fewest moves on paper
  // Level rows.
  int havePig = 0;
  int newresult = 0;
  int boxProgress = 0;
  int giftProgress = 0;
  int winVideo = 0;
  // Challenge rows.
  int challengeType = 0;
  float time = 0.0f;
  int steps = 0;
  int cost = 0;
};

// Every level 1..54, then every challenge 1..14.
std::vector<DesignedLevel> DesignAll();

// One layout point list per rope: particle 0 rests by the end handle, the last particle at the
// head anchor; where two ropes cross, the one on top is lifted and the other lowered.
std::vector<std::vector<Vec3>> RopePaths(const LevelLayout& layout);

inline constexpr float kParticleRadius = 0.05f;
inline constexpr float kParticleSpacing = 0.14f;

}  // namespace ropegen
