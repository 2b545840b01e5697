// levels::ReadLayout: a level on paper, read back from what the game loads: the hole of
// each rope is the one its end handle is seated in, and where two ropes cross, the rope whose
// layout runs higher there lies on top.
#pragma once

#include <string>
#include <vector>

#include "game/levels/LevelModel.h"

namespace levels {

struct RopeShape {
  int hole = 0;
  std::vector<levels::Vec3> points;  // particle 0 at the end handle
};

levels::LevelLayout ReadLayout(const std::vector<RopeShape>& ropes, int type);

}  // namespace levels
