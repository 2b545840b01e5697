/*
 * Plays the rope puzzle on paper and finds its shortest solutions. A board is one hole per rope
 * plus a signed twist per pair of ropes; a move changes the twists of the ropes it passes, and
 * Drop then takes out the ropes that nothing holds. Explore builds a graph of the boards reachable
 * this way, using Key to recognise repeats, and measures each board's distance to the win.
 * Solutions walks that graph, guided by those distances, and Solve takes its first result.
 */
#include "game/levels/LevelModel.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>

namespace levels {

// Returns an empty string for a usable layout, else the first problem found. The parity rule ties
// twists to holes: with holes 3 and 1 for ropes 0 and 1 the ropes cross, so twist[0][1] must be
// odd; with 1 and 3 it must be even.
std::string LevelLayout::Validate() const {
  if (ropes < 2 || ropes > kMaxRopes) return "rope count out of range";
  for (int i = 0; i < ropes; ++i) {
    if (holes[i] < 0 || holes[i] >= kHoleCount) return "hole out of range";
    for (int k = i + 1; k < ropes; ++k) {
      if (holes[i] == holes[k]) return "two ropes in one hole";
      const bool odd = (std::abs(twist[i][k]) % 2) == 1;
      if (odd != (holes[i] > holes[k])) return "twist does not match the hole order";
      if (std::abs(twist[i][k]) > kMaxTwist) return "twist too deep";
    }
  }
  return {};
}

BoardState::BoardState(const LevelLayout& layout) : ropes_(layout.ropes) {
  // A hole of -1 means no rope, for unused slots as well as for ropes that have left.
  holes_.fill(-1);
  for (int i = 0; i < ropes_; ++i)
    holes_[i] = layout.holes[i];
  twist_ = layout.twist;
}

// A pair is stored once, under its lower index first, so the order of the arguments does not
// matter.
int BoardState::Twist(int i, int k) const {
  return i < k ? twist_[i][k] : twist_[k][i];
}

bool BoardState::Crosses(int i, int k) const {
  // The remainder of a negative odd number is -1 in C++, so the absolute value is needed for
  // twists such as -3.
  return (std::abs(Twist(i, k)) % 2) == 1;
}

bool BoardState::IsFree(int hole) const {
  for (int i = 0; i < ropes_; ++i) {
    if (holes_[i] == hole) return false;
  }
  return true;
}

bool BoardState::Won() const {
  return RemainingCount() == 0;
}

int BoardState::RemainingCount() const {
  int n = 0;
  for (int i = 0; i < ropes_; ++i)
    n += Present(i) ? 1 : 0;
  return n;
}

// Refuses a move that would wind any pair beyond kMaxTwist and restores the whole board. Whether
// the target hole exists and is free is left to the caller, and ropes are not dropped here.
bool BoardState::Move(int rope, int hole) {
  const BoardState before = *this;
  Carry(rope, hole);
  for (int k = 0; k < ropes_; ++k) {
    if (k != rope && std::abs(Twist(rope, k)) > kMaxTwist) {
      *this = before;
      return false;
    }
  }
  return true;
}

// Only ropes strictly between the two holes are passed. The sign follows the direction of travel,
// whichever rope of the pair moves. With ropes 0 and 1 in holes 0 and 1, moving rope 0 to hole 2
// adds kPassSide; moving it back cancels that, but moving rope 1 on to hole 3 adds it again and
// winds the pair further.
void BoardState::Carry(int rope, int hole) {
  const int from = holes_[rope];
  if (from < 0 || from == hole) return;
  const int dir = hole > from ? 1 : -1;
  const int lo = std::min(from, hole);
  const int hi = std::max(from, hole);
  for (int k = 0; k < ropes_; ++k) {
    if (k == rope || !Present(k)) continue;
    if (holes_[k] <= lo || holes_[k] >= hi) continue;
    (rope < k ? twist_[rope][k] : twist_[k][rope]) += dir * kPassSide;
  }
  holes_[rope] = hole;
}

bool BoardState::Held(int rope) const {
  for (int k = 0; k < ropes_; ++k) {
    if (k != rope && Present(k) && Touches(rope, k)) return true;
  }
  return false;
}

void BoardState::Remove(int rope) {
  if (rope < 0 || rope >= ropes_) return;
  holes_[rope] = -1;
  // A rope that left no longer wraps anything.
  for (int k = 0; k < kMaxRopes; ++k) {
    if (k != rope) (rope < k ? twist_[rope][k] : twist_[k][rope]) = 0;
  }
}

std::vector<int> BoardState::Leaving() const {
  std::vector<int> leaving;
  for (int r = 0; r < ropes_; ++r) {
    if (Present(r) && !Held(r)) leaving.push_back(r);
  }
  return leaving;
}

// Works in rounds, since each removal may release others, and ends when every remaining rope is
// held. Sorting is needed because ropes are collected by round: 2 then 0 comes back as 0, 2.
std::vector<int> BoardState::Drop() {
  std::vector<int> left;
  // Ropes held only by ropes that leave in the same drop follow them out.
  for (auto leaving = Leaving(); !leaving.empty(); leaving = Leaving()) {
    for (int r : leaving) {
      Remove(r);
      left.push_back(r);
    }
  }
  std::sort(left.begin(), left.end());
  return left;
}

// Packs each value into three bits, shifted so that none is negative: an absent rope becomes 0 and
// hole 3 becomes 4. Every shifted value must stay within 0 to 7 and all fields within 64 bits, or
// different boards could share a key.
uint64_t BoardState::Key() const {
  uint64_t key = 0;
  for (int i = 0; i < kMaxRopes; ++i)
    key = (key << 3) | static_cast<uint64_t>(holes_[i] + 1);
  for (int i = 0; i < kMaxRopes; ++i) {
    for (int k = i + 1; k < kMaxRopes; ++k)
      key = (key << 3) | static_cast<uint64_t>(twist_[i][k] + kMaxTwist);
  }
  return key;
}

namespace {

struct Edge {
  int to;
  std::vector<Action> actions;
};

struct Node {
  BoardState state;
  // Moves from the start; breadth-first order makes this the fewest.
  int depth;
  std::vector<Edge> edges;
};

struct Graph {
  std::vector<Node> nodes;
  std::vector<int> toGoal;  // fewest moves to the win, or max int
};

Graph Explore(const LevelLayout& layout, int maxMoves) {
  Graph g;
  BoardState start(layout);
  std::unordered_map<uint64_t, int> index;
  g.nodes.push_back({start, 0, {}});
  index[start.Key()] = 0;
  std::deque<int> queue{0};
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    if (g.nodes[at].state.Won() || g.nodes[at].depth >= maxMoves) continue;
    // A copy, because adding nodes below may reallocate the vector and leave a reference dangling.
    const BoardState base = g.nodes[at].state;
    for (int r = 0; r < base.ropes(); ++r) {
      if (!base.Present(r)) continue;
      for (int h = 0; h < kHoleCount; ++h) {
        if (h == base.Hole(r) || !base.IsFree(h)) continue;
        BoardState next = base;
        if (!next.Move(r, h)) continue;
        std::vector<Action> actions{{r, h}};
        next.Drop();
        const uint64_t key = next.Key();
        auto [it, fresh] = index.try_emplace(key, static_cast<int>(g.nodes.size()));
        if (fresh) {
          g.nodes.push_back({next, g.nodes[at].depth + 1, {}});
          queue.push_back(it->second);
        }
        // Edges to boards already known are kept too, so alternative routes survive for Solutions.
        g.nodes[at].edges.push_back({it->second, std::move(actions)});
      }
    }
  }
  // Fewest moves to the win from every node, by relaxing over the explored edges.
  const int inf = std::numeric_limits<int>::max();
  // The search runs backwards from all won boards at once. Every edge costs one move, so the first
  // distance a board receives is its smallest.
  g.toGoal.assign(g.nodes.size(), inf);
  std::vector<std::vector<int>> back(g.nodes.size());
  std::deque<int> q;
  for (int i = 0; i < static_cast<int>(g.nodes.size()); ++i) {
    for (const auto& e : g.nodes[i].edges)
      back[e.to].push_back(i);
    if (g.nodes[i].state.Won()) {
      g.toGoal[i] = 0;
      q.push_back(i);
    }
  }
  while (!q.empty()) {
    const int at = q.front();
    q.pop_front();
    for (int from : back[at]) {
      if (g.toGoal[from] == inf) {
        g.toGoal[from] = g.toGoal[at] + 1;
        q.push_back(from);
      }
    }
  }
  return g;
}

}  // namespace

Solution Solve(const LevelLayout& layout, int maxMoves) {
  auto all = Solutions(layout, 1, 0, maxMoves);
  if (all.empty()) return {};
  return all.front();
}

// Lists up to limit solutions, shortest first, up to extra moves longer than the best. An invalid
// layout and one with no win within maxMoves both give an empty list.
std::vector<Solution> Solutions(const LevelLayout& layout, int limit, int extra, int maxMoves) {
  std::vector<Solution> found;
  if (!layout.Validate().empty() || limit <= 0) return found;
  const Graph g = Explore(layout, maxMoves);
  const int inf = std::numeric_limits<int>::max();
  if (g.toGoal[0] == inf) return found;
  const int best = g.toGoal[0];
  std::vector<Action> path;
  std::vector<bool> onPath(g.nodes.size(), false);
  // Paths of exactly `length` moves that reach the win only at their end.
  std::function<void(int, int)> walk = [&](int at, int left) {
    if (static_cast<int>(found.size()) >= limit) return;
    if (g.nodes[at].state.Won()) {
      if (left == 0) found.push_back({true, 0, path});
      return;
    }
    if (left == 0 || g.toGoal[at] > left) return;
    // No board may repeat within one path, which keeps longer solutions from padding themselves
    // with moves there and back.
    onPath[at] = true;
    for (const auto& e : g.nodes[at].edges) {
      if (onPath[e.to] || g.toGoal[e.to] == inf || g.toGoal[e.to] > left - 1) continue;
      const size_t mark = path.size();
      path.insert(path.end(), e.actions.begin(), e.actions.end());
      walk(e.to, left - 1);
      path.resize(mark);
      if (static_cast<int>(found.size()) >= limit) break;
    }
    onPath[at] = false;
  };
  // With a best of 2 and extra of 1, paths of 2 moves are collected first, then those of 3.
  for (int length = best; length <= best + extra; ++length) {
    const size_t before = found.size();
    walk(0, length);
    for (size_t i = before; i < found.size(); ++i)
      found[i].moves = length;
    if (static_cast<int>(found.size()) >= limit) break;
  }
  return found;
}

std::string Describe(const std::vector<Action>& actions) {
  std::string text;
  for (const auto& a : actions) {
    if (!text.empty()) text += ", ";
    text += "rope " + std::to_string(a.rope) + " -> hole " + std::to_string(a.hole);
  }
  return text.empty() ? "(nothing)" : text;
}

}  // namespace levels
