#include "game/levels/LevelDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ropegen {

namespace {

struct Plan {
  int ropes;
  int type;
  int moves;
};

// The difficulty curve: two ropes to start, three from level 6, four from 16 with a
// three-rope breather every seventh level; the high stand every third level from 4.
Plan LevelPlan(int level) {
  Plan p{};
  p.type = (level >= 4 && level % 3 == 1) ? 1 : 0;
  if (level <= 5) {
    p.ropes = 2;
  } else if (level <= 15) {
    p.ropes = level == 7 ? 2 : 3;
  } else {
    p.ropes = level % 7 == 0 ? 3 : 4;
  }
  if (level <= 4) {
    p.moves = 1;
  } else if (level <= 11) {
    p.moves = 2;
  } else if (level <= 20) {
    p.moves = 3;
  } else if (level <= 32) {
    p.moves = 4;
  } else if (level <= 44) {
    p.moves = 5;
  } else {
    p.moves = 6;
  }
  const int most = p.ropes == 2 ? 2 : p.ropes == 3 ? 3 : 7;
  if (p.moves > most) p.moves = most;
  return p;
}

Plan ChallengePlan(int n) {
  Plan p{};
  p.ropes = n <= 3 ? 3 : 4;
  p.type = n % 2 == 0 ? 1 : 0;
  p.moves = n <= 3 ? 3 : n <= 7 ? 4 : n <= 11 ? 5 : 6;
  return p;
}

// Levels where a pig piece is won: every third level first, then every fourth, then fifth.
int HavePig(int level) {
  int next = 3;
  while (next < level)
    next += next < 12 ? 3 : next < 28 ? 4 : 5;
  return next - level;
}

class Draw {
 public:
  explicit Draw(uint32_t seed) : gen_(seed) {}
  // Uniform enough for a search; the same on every platform.
  int Below(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 gen_;
};

bool EveryRopeCrosses(const LevelLayout& l) {
  for (int i = 0; i < l.ropes; ++i) {
    bool crosses = false;
    for (int k = 0; k < l.ropes; ++k) {
      if (k == i) continue;
      const int a = std::min(i, k), b = std::max(i, k);
      if (l.holes[a] > l.holes[b]) crosses = true;
    }
    if (!crosses) return false;
  }
  return true;
}

// Where along rope i (0 at its end, 1 at its anchor) the straight ropes i and k cross.
float CrossingAt(const LevelLayout& l, int i, int k) {
  const float de = HoleX(l.holes[k]) - HoleX(l.holes[i]);
  const float da = AnchorPosition(k, l.ropes, l.type).x - AnchorPosition(i, l.ropes, l.type).x;
  return de / (de - da);
}

// Each crossing needs room of its own along both ropes, or which rope lies on top there is
// left to chance (three ropes through one point cannot each lie over the next).
bool CrossingsApart(const LevelLayout& l) {
  constexpr float kRoom = 0.2f;
  for (int i = 0; i < l.ropes; ++i) {
    std::vector<float> at;
    for (int k = 0; k < l.ropes; ++k) {
      if (k == i) continue;
      const int a = std::min(i, k), b = std::max(i, k);
      if (l.holes[a] > l.holes[b]) at.push_back(CrossingAt(l, i, k));
    }
    for (std::size_t x = 0; x < at.size(); ++x) {
      if (at[x] < kRoom * 0.5f || at[x] > 1.0f - kRoom * 0.5f) return false;
      for (std::size_t y = x + 1; y < at.size(); ++y)
        if (std::fabs(at[x] - at[y]) < kRoom) return false;
    }
  }
  return true;
}

// Two rows on one board would be one level twice.
bool SameBoard(const LevelLayout& a, const LevelLayout& b) {
  return a.ropes == b.ropes && a.type == b.type && a.holes == b.holes && a.twist == b.twist;
}

LevelLayout Search(const Plan& plan, uint32_t seed, int* moves,
                   const std::vector<DesignedLevel>& taken) {
  Draw draw(seed);
  for (int attempt = 0; attempt < 20000; ++attempt) {
    LevelLayout l;
    l.ropes = plan.ropes;
    l.type = plan.type;
    std::array<int, kHoleCount> holes{};
    for (int h = 0; h < kHoleCount; ++h)
      holes[h] = h;
    for (int i = kHoleCount - 1; i > 0; --i)
      std::swap(holes[i], holes[draw.Below(i + 1)]);
    for (int i = 0; i < l.ropes; ++i)
      l.holes[i] = holes[i];
    if (!EveryRopeCrosses(l) || !CrossingsApart(l)) continue;
    for (int i = 0; i < l.ropes; ++i) {
      for (int k = i + 1; k < l.ropes; ++k)
        l.twist[i][k] = l.holes[i] > l.holes[k] ? (draw.Below(2) == 0 ? 1 : -1) : 0;
    }
    if (std::any_of(taken.begin(), taken.end(),
                    [&](const DesignedLevel& d) { return SameBoard(d.layout, l); }))
      continue;
    const Solution s = Solve(l, plan.moves + 1);
    if (s.solved && s.moves == plan.moves) {
      *moves = s.moves;
      return l;
    }
  }
  throw std::runtime_error("no layout of " + std::to_string(plan.ropes) + " ropes found in " +
                           std::to_string(plan.moves) + " moves");
}

// Seeds moved on where the level checker found the first layout of a plan not to play out
// on the real ropes as it does on paper: level (or 100 + challenge) and how far to move.
struct Reseed {
  int row;
  uint32_t by;
};
constexpr Reseed kReseeds[] = {
    {0, 0}, {28, 1}, {34, 1}, {37, 1}, {40, 2}, {46, 3}, {108, 1}, {112, 1}, {114, 1},
};

uint32_t SeedShift(int row) {
  for (const Reseed& r : kReseeds) {
    if (r.row == row) return r.by * 1000003u;
  }
  return 0;
}

}  // namespace

std::vector<DesignedLevel> DesignAll() {
  std::vector<DesignedLevel> all;
  for (int level = 1; level <= kLevelCount; ++level) {
    DesignedLevel d;
    d.number = level;
    d.layoutNumber = level;
    const Plan plan = LevelPlan(level);
    if (level == 1) {
      // The hand's move: rope 0 lies over rope 1 and its handle goes from hole 3 to hole 0.
      d.layout.ropes = 2;
      d.layout.type = 0;
      d.layout.holes = {3, 1, 0, 0};
      d.layout.twist[0][1] = 1;
      d.moves = Solve(d.layout).moves;
    } else {
      d.layout = Search(plan, 7919u * static_cast<uint32_t>(level) + 17u + SeedShift(level),
                        &d.moves, all);
    }
    d.havePig = HavePig(level);
    d.newresult = 1 + level / 20;
    d.boxProgress = 10;
    d.giftProgress = level % 5 == 0 ? 1 : 0;
    d.winVideo = level % 2;
    all.push_back(d);
  }
  for (int n = 1; n <= kChallengeCount; ++n) {
    DesignedLevel d;
    d.challenge = true;
    d.number = n;
    d.layoutNumber = kChallengeLayoutBase + n;
    const Plan plan = ChallengePlan(n);
    d.layout =
        Search(plan, 104729u * static_cast<uint32_t>(n) + 3u + SeedShift(kChallengeLayoutBase + n),
               &d.moves, all);
    d.challengeType = n % 3 == 0 ? 0 : 1;
    // Tight but fair: one spare move (two on the first challenges).
    d.steps = d.moves + (n <= 2 ? 2 : 1);
    d.time = static_cast<float>(20 + 10 * d.moves);
    d.newresult = 2 + n / 3;
    d.cost = n <= 3 ? 0 : n <= 9 ? 1 : 2;
    all.push_back(d);
  }
  return all;
}

std::vector<std::vector<Vec3>> RopePaths(const LevelLayout& layout) {
  const int n = layout.ropes;
  std::vector<Vec3> ends(n), anchors(n);
  for (int i = 0; i < n; ++i) {
    const Vec3 hole = HolePosition(layout.holes[i]);
    ends[i] = {hole.x, hole.y + kEndLiftY, hole.z};
    anchors[i] = AnchorPosition(i, n, layout.type);
  }
  // Crossings: where along each rope (0 at its end, 1 at its anchor) and who lies on top.
  struct Bump {
    float s;
    float sign;
  };
  std::vector<std::vector<Bump>> bumps(n);
  for (int i = 0; i < n; ++i) {
    for (int k = i + 1; k < n; ++k) {
      if (layout.twist[i][k] == 0) continue;
      const float de = ends[k].x - ends[i].x;
      const float da = anchors[k].x - anchors[i].x;
      const float s = de / (de - da);
      const float iOver = layout.twist[i][k] > 0 ? 1.0f : -1.0f;
      bumps[i].push_back({s, iOver});
      bumps[k].push_back({s, -iOver});
    }
  }
  constexpr float kLift = 0.12f;
  constexpr float kWidth = 0.12f;
  std::vector<std::vector<Vec3>> paths;
  for (int i = 0; i < n; ++i) {
    const Vec3 e = ends[i], a = anchors[i];
    // The side of the board's slope that faces up.
    float ny = a.z - e.z, nz = a.y - e.y;
    ny = -ny;
    const float len = std::sqrt(ny * ny + nz * nz);
    ny /= len;
    nz /= len;
    auto at = [&](float s) {
      float off = 0.0f;
      for (const Bump& b : bumps[i]) {
        const float u = (s - b.s) / kWidth;
        off += b.sign * kLift * std::exp(-u * u);
      }
      // Both ends stay exactly where they are pinned.
      off *= std::min(1.0f, std::min(s, 1.0f - s) * 10.0f);
      return Vec3{e.x + s * (a.x - e.x), e.y + s * (a.y - e.y) + off * ny,
                  e.z + s * (a.z - e.z) + off * nz};
    };
    constexpr int kDense = 800;
    std::vector<Vec3> dense;
    std::vector<float> arc{0.0f};
    for (int j = 0; j <= kDense; ++j) {
      dense.push_back(at(static_cast<float>(j) / kDense));
      if (j > 0) {
        const Vec3 p = dense[j - 1], q = dense[j];
        arc.push_back(arc.back() + std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                             (q.z - p.z) * (q.z - p.z)));
      }
    }
    const float total = arc.back();
    const int count = std::max(8, static_cast<int>(std::lround(total / kParticleSpacing)) + 1);
    std::vector<Vec3> path;
    std::size_t j = 0;
    for (int c = 0; c < count; ++c) {
      const float want = total * static_cast<float>(c) / static_cast<float>(count - 1);
      while (j + 1 < arc.size() && arc[j + 1] < want)
        ++j;
      if (j + 1 >= arc.size()) {
        path.push_back(dense.back());
        continue;
      }
      const float span = arc[j + 1] - arc[j];
      const float t = span > 0.0f ? (want - arc[j]) / span : 0.0f;
      const Vec3 p = dense[j], q = dense[j + 1];
      path.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)});
    }
    path.front() = e;
    path.back() = a;
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace ropegen
