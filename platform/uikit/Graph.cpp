/*
 * Decides which points hit a shape and looks after one borrowed object; replacing it, removing the
 * graph and destroying the graph all hand it back through ReleaseHeld.
 */
#include "platform/uikit/Graph.h"

#include <algorithm>

namespace uikit {

Graph::~Graph() {
  ReleaseHeld();
}

void Graph::Hold(HeldObject held) {
  ReleaseHeld();
  held_ = std::move(held);
}

void Graph::ReleaseHeld() {
  // held_ is cleared before the callback runs, so a callback that re-enters ReleaseHeld finds
  // nothing to give back twice.
  HeldObject held = std::move(held_);
  held_ = HeldObject{};
  if (held.giveBack) held.giveBack(held.id);
}

void Graph::ForgetHeld(std::uint64_t id) {
  // The id check keeps a late call for an earlier object from dropping its replacement.
  if (held_.id == id) held_ = HeldObject{};
}

bool Graph::ContainsLocal(Vec2 local) const {
  const float w = Width();
  const float h = Height();
  switch (shape_) {
    case GraphShape::Empty:
      return false;
    case GraphShape::Rect:
      return Rect{0, 0, w, h}.Contains(local);
    case GraphShape::RoundRect: {
      if (!Rect{0, 0, w, h}.Contains(local)) return false;
      // Capping r at half of each side keeps the clamp ranges valid. In a 100 x 40 shape with r
      // 10, (2, 2) lies 8 and 8 from (10, 10): 128 > 100, a miss.
      const float r = std::min({radius_, w * 0.5f, h * 0.5f});
      // Outside a corner's quarter circle misses.
      const float cx = std::clamp(local.x, r, w - r);
      const float cy = std::clamp(local.y, r, h - r);
      const float dx = local.x - cx;
      const float dy = local.y - cy;
      return dx * dx + dy * dy <= r * r;
    }
    case GraphShape::Ellipse: {
      if (w <= 0 || h <= 0) return false;
      const float dx = (local.x - w * 0.5f) / (w * 0.5f);
      const float dy = (local.y - h * 0.5f) / (h * 0.5f);
      return dx * dx + dy * dy <= 1.0f;
    }
  }
  return false;
}

}  // namespace uikit
