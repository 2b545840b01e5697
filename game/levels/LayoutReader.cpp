#include "game/levels/LayoutReader.h"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

// The height of a rope at a fraction of its length (0 at the end handle).
float HeightAt(const std::vector<levels::Vec3>& pts, float s) {
  const float at = std::clamp(s, 0.0f, 1.0f) * static_cast<float>(pts.size() - 1);
  const auto i = static_cast<std::size_t>(at);
  if (i + 1 >= pts.size()) return pts.back().y;
  const float t = at - static_cast<float>(i);
  return pts[i].y + t * (pts[i + 1].y - pts[i].y);
}

}  // namespace

levels::LevelLayout ReadLayout(const std::vector<RopeShape>& ropes, int type) {
  levels::LevelLayout l;
  l.ropes = static_cast<int>(ropes.size());
  l.type = type;
  for (int i = 0; i < l.ropes; ++i)
    l.holes[i] = ropes[i].hole;
  for (int i = 0; i < l.ropes; ++i) {
    for (int k = i + 1; k < l.ropes; ++k) {
      if (l.holes[i] < l.holes[k]) continue;
      // Where the two straight ropes cross, in x.
      const auto &pi = ropes[i].points, &pk = ropes[k].points;
      const float ei = pi.front().x, ai = pi.back().x, ek = pk.front().x, ak = pk.back().x;
      const float s = (ek - ei) / ((ek - ei) - (ak - ai));
      // Both straight ropes are at the same point there; the one laid higher is on top.
      l.twist[i][k] = HeightAt(pi, s) >= HeightAt(pk, s) ? 1 : -1;
    }
  }
  return l;
}

}  // namespace levels
