// levelcheck::ReadLayout: a level on paper, read back from what the game loads: the hole of
// each rope is the one its end handle is seated in, and where two ropes cross, the rope whose
// layout runs higher there lies on top.
#pragma once

#include <string>
#include <vector>

#include "tools/ropegen/LevelModel.h"

namespace levelcheck {

struct RopeShape {
  int hole = 0;
  std::vector<ropegen::Vec3> points;  // particle 0 at the end handle
};

ropegen::LevelLayout ReadLayout(const std::vector<RopeShape>& ropes, int type);

}  // namespace levelcheck
