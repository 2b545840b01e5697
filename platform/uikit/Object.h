// uikit::Object: one node of the retained UI tree. It has a name (children are found by it),
// a position, size, scale, rotation about its pivot, alpha, and the flags visible, touchable
// and grayed. Hidden or untouchable objects (and all below them) are never hit; a member of a
// hidden group or a child shown only on other controller pages counts as hidden. The renderer
// reads the world transform, world alpha and grayed state from here.
//
// Anchors keep an object in its place when its parent is laid out at another size than it was
// authored for (a taller or wider screen): the parent shifts it, or stretches it, and its own
// X and Y stay the authored ones, so tweens and transitions keep working in authored units.
//
// Objects are owned by their parent component; destroying an object detaches it. Callbacks
// that outlive a frame hold Life() and check it before touching the object.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/Signal.h"

namespace uikit {

class Component;
class Controller;
class Group;
class Root;
class Object;

enum class ObjectKind {
  Object,
  Image,
  Text,
  Graph,
  Loader,
  Group,
  Component,
  Button,
  ProgressBar,
  List,
  Window,
  Root,
};

// Handed to touch and click listeners while an event bubbles from the deepest hit object up.
struct EventContext {
  Object* sender = nullptr;     // the object whose listener runs
  Object* initiator = nullptr;  // the deepest object the pointer hit
  Object* item = nullptr;       // list item clicks: the item
  Vec2 position;                // pointer in root (logical) coordinates
  bool stopped = false;
  void StopPropagation() { stopped = true; }
};

using EventSignal = Signal<EventContext&>;

// Per axis, what an anchored child keeps when its parent grows: its distance to the start edge
// (left or top: the default), to the centre, or to the end edge (right or bottom); or both
// distances, growing with the parent (Stretch).
enum class Anchor { Start, Center, End, Stretch };

struct Anchors {
  Anchor x = Anchor::Start;
  Anchor y = Anchor::Start;
  bool operator==(const Anchors&) const = default;
};

class Object {
 public:
  explicit Object(ObjectKind kind = ObjectKind::Object);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  float X() const { return x_; }
  float Y() const { return y_; }
  Vec2 Position() const { return {x_, y_}; }
  void SetX(float x) { x_ = x; }
  void SetY(float y) { y_ = y; }
  void SetXY(float x, float y) {
    x_ = x;
    y_ = y;
  }
  void SetPosition(Vec2 p) { SetXY(p.x, p.y); }

  float Width() const { return width_; }
  float Height() const { return height_; }
  Vec2 Size() const { return {width_, height_}; }
  void SetSize(float width, float height);

  float ScaleX() const { return scaleX_; }
  float ScaleY() const { return scaleY_; }
  Vec2 Scale() const { return {scaleX_, scaleY_}; }
  void SetScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }

  // Degrees, clockwise on screen.
  float Rotation() const { return rotation_; }
  void SetRotation(float degrees) { rotation_ = degrees; }

  // Normalised (0..1 of the size); scale and rotation turn about it, the position stays the
  // top-left corner of the unscaled rectangle.
  float PivotX() const { return pivotX_; }
  float PivotY() const { return pivotY_; }
  void SetPivot(float px, float py) {
    pivotX_ = px;
    pivotY_ = py;
  }

  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  bool Touchable() const { return touchable_; }
  void SetTouchable(bool touchable) { touchable_ = touchable; }

  bool Grayed() const { return grayed_; }
  void SetGrayed(bool grayed) { grayed_ = grayed; }

  Anchors GetAnchors() const { return anchors_; }
  // A stretching object grows from the size it has now; its parent places it at once.
  void SetAnchors(Anchors anchors);
  // Where the parent's layout moved the object from its authored position.
  Vec2 LayoutShift() const { return shift_; }

  Group* GetGroup() const { return group_; }
  void SetGroup(Group* group) { group_ = group; }

  // Shown only while `controller` is on one of `pages` (an authored display rule).
  void SetDisplayRule(Controller* controller, std::vector<int> pages);
  Controller* DisplayController() const { return gearController_; }

  Component* Parent() const { return parent_; }
  Root* GetRoot() const;
  bool OnStage() const { return GetRoot() != nullptr; }

  // Detaches this object from its parent and hands it back (empty for windows, which their
  // registry owns). Discarding the result destroys the object.
  std::unique_ptr<Object> RemoveFromParent();

  // Visible itself: its flag, its group chain and its controller rule.
  bool IsShownHere() const;
  // Visible with every ancestor: what the renderer draws.
  bool IsVisibleInTree() const;
  bool IsGrayedInTree() const;
  float WorldAlpha() const;

  Matrix LocalToParent() const;
  Matrix LocalToWorld() const;
  Vec2 LocalToGlobal(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 GlobalToLocal(Vec2 global) const;
  // Axis-aligned bounds of the object's rectangle in root coordinates.
  Rect WorldRect() const;

  // Deepest touchable object under parentPoint (given in the parent's space), or none.
  Object* Pick(Vec2 parentPoint);
  // Whether a point in local space lies on the object's shape.
  virtual bool ContainsLocal(Vec2 local) const;

  std::weak_ptr<void> Life() const { return life_; }

  template <typename T>
  T* As() {
    return dynamic_cast<T*>(this);
  }

  EventSignal onClick;
  EventSignal onTouchBegin;
  EventSignal onTouchEnd;

  // Free slot for the code that owns the screen (list items carry their index here).
  std::any data;

 protected:
  virtual void OnSizeChanged() {}
  virtual Object* PickLocal(Vec2 local);
  // Called when the object leaves its parent, before it is handed back or destroyed.
  virtual void OnRemoved() {}

 private:
  friend class Component;

  ObjectKind kind_;
  std::string name_;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  float pivotX_ = 0, pivotY_ = 0;
  float alpha_ = 1;
  bool visible_ = true;
  bool touchable_ = true;
  bool grayed_ = false;
  Anchors anchors_;
  Vec2 anchorSize_;
  Vec2 shift_;
  Group* group_ = nullptr;
  Controller* gearController_ = nullptr;
  std::vector<int> gearPages_;
  Component* parent_ = nullptr;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace uikit
