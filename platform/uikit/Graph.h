// uikit::Graph: a plain shape (rectangle, rounded rectangle, ellipse) or an empty holder.
// Hits honour the shape: a tap outside an ellipse's curve misses it; an empty graph is never hit.
//
// A holder shows an object that belongs to someone else, typically a pooled effect. The
// holder never owns it: replacing the held object, clearing it, removing the holder from its
// parent or destroying it gives the held object back through its callback (once).
#pragma once

#include <any>
#include <cstdint>
#include <functional>

#include "platform/uikit/Object.h"

namespace uikit {

enum class GraphShape { Empty, Rect, RoundRect, Ellipse };

struct HeldObject {
  std::uint64_t id = 0;                         // the owner's handle, for the renderer
  std::function<void(std::uint64_t)> giveBack;  // called once when the holder lets go
  std::any payload;                             // what the renderer needs to find it
};

class Graph : public Object {
 public:
  Graph() : Object(ObjectKind::Graph) {}
  ~Graph() override;

  GraphShape Shape() const { return shape_; }
  void SetShape(GraphShape shape) { shape_ = shape; }
  Color Fill() const { return fill_; }
  void SetFill(Color fill) { fill_ = fill; }
  float LineWidth() const { return lineWidth_; }
  Color LineColor() const { return lineColor_; }
  void SetLine(float width, Color color) {
    lineWidth_ = width;
    lineColor_ = color;
  }
  float CornerRadius() const { return radius_; }
  void SetCornerRadius(float radius) { radius_ = radius; }

  void Hold(HeldObject held);
  // Gives the held object back, if any.
  void ReleaseHeld();
  // Forgets the held object without giving it back (its owner already took it).
  void ForgetHeld(std::uint64_t id);
  bool HasHeld() const { return static_cast<bool>(held_.giveBack) || held_.id != 0; }
  std::uint64_t HeldId() const { return held_.id; }
  const std::any& HeldPayload() const { return held_.payload; }

  bool ContainsLocal(Vec2 local) const override;

 protected:
  void OnRemoved() override { ReleaseHeld(); }

 private:
  GraphShape shape_ = GraphShape::Empty;
  Color fill_;
  float lineWidth_ = 0;
  Color lineColor_{0, 0, 0, 255};
  float radius_ = 0;
  HeldObject held_;
};

}  // namespace uikit
