/*
 * Keeps one UI node's state and works out its answers on demand. Visibility, graying, alpha and
 * the world transform are found by walking parent_ upward at each call and are not cached, so a
 * plain setter has nothing to invalidate. Only a size change and new anchors notify others,
 * through OnSizeChanged and the parent's Place. Hit testing brings a point from parent space into
 * local space and hands it to the virtual PickLocal.
 */
#include "platform/uikit/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/uikit/Component.h"
#include "platform/uikit/Controller.h"
#include "platform/uikit/Group.h"
#include "platform/uikit/Root.h"

namespace uikit {

Object::Object(ObjectKind kind) : kind_(kind) {}

Object::~Object() {
  if (parent_ != nullptr) parent_->Detach(*this);
}

void Object::SetSize(float width, float height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  OnSizeChanged();
}

// The size at this moment becomes the base for stretching, so give the object its size first.
void Object::SetAnchors(Anchors anchors) {
  anchors_ = anchors;
  anchorSize_ = Size();
  if (parent_ != nullptr) parent_->Place(*this);
}

void Object::SetDisplayRule(Controller* controller, std::vector<int> pages) {
  gearController_ = controller;
  gearPages_ = std::move(pages);
}

Root* Object::GetRoot() const {
  const Object* o = this;
  while (o != nullptr) {
    if (o->kind_ == ObjectKind::Root) return static_cast<Root*>(const_cast<Object*>(o));
    o = o->parent_;
  }
  return nullptr;
}

std::unique_ptr<Object> Object::RemoveFromParent() {
  if (parent_ == nullptr) return nullptr;
  return parent_->RemoveChild(*this);
}

bool Object::IsShownHere() const {
  if (!visible_) return false;
  // A controller with an empty page list hides the object on every page, while no controller means
  // no rule at all.
  if (gearController_ != nullptr && std::find(gearPages_.begin(), gearPages_.end(),
                                              gearController_->SelectedIndex()) == gearPages_.end())
    return false;
  return group_ == nullptr || group_->IsShownHere();
}

bool Object::IsVisibleInTree() const {
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (!o->IsShownHere()) return false;
  }
  return true;
}

bool Object::IsGrayedInTree() const {
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (o->grayed_) return true;
  }
  return false;
}

float Object::WorldAlpha() const {
  float a = 1;
  for (const Object* o = this; o != nullptr; o = o->parent_)
    a *= o->alpha_;
  return a;
}

// A 100 by 100 object at 0,0 with pivot 0.5 and scale 2 gets off = -100 and tx = -100 + 50 = -50.
// It covers -50 to 150, and its centre stays at 50.
Matrix Object::LocalToParent() const {
  const float px = pivotX_ * width_;
  const float py = pivotY_ * height_;
  const float x = x_ + shift_.x;
  const float y = y_ + shift_.y;
  if (rotation_ == 0 && scaleX_ == 1 && scaleY_ == 1) return Matrix{1, 0, 0, 1, x, y};
  const float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  Matrix m{cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, 0, 0};
  // Turn about the pivot: p' = pivot + M (p - pivot) + position.
  const Vec2 off = m.Apply({-px, -py});
  m.tx = off.x + px + x;
  m.ty = off.y + py + y;
  return m;
}

Matrix Object::LocalToWorld() const {
  Matrix m = LocalToParent();
  for (const Object* o = parent_; o != nullptr; o = o->parent_)
    m = o->LocalToParent() * m;
  return m;
}

Vec2 Object::GlobalToLocal(Vec2 global) const {
  // A transform with no inverse, such as one with zero scale, yields a default Vec2.
  const auto inv = LocalToWorld().Inverse();
  return inv ? inv->Apply(global) : Vec2{};
}

Rect Object::WorldRect() const {
  const Matrix m = LocalToWorld();
  // Rotation can make any corner the outermost, so all four are compared: 100 by 50 turned by 90
  // degrees has bounds of 50 by 100.
  const Vec2 c[4] = {m.Apply({0, 0}), m.Apply({width_, 0}), m.Apply({0, height_}),
                     m.Apply({width_, height_})};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vec2& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Object* Object::Pick(Vec2 parentPoint) {
  // Only this object's own state is tested here, so a hidden ancestor does not stop a direct call.
  if (!touchable_ || !IsShownHere()) return nullptr;
  const auto inv = LocalToParent().Inverse();
  if (!inv) return nullptr;
  return PickLocal(inv->Apply(parentPoint));
}

bool Object::ContainsLocal(Vec2 local) const {
  return Rect{0, 0, width_, height_}.Contains(local);
}

Object* Object::PickLocal(Vec2 local) {
  return ContainsLocal(local) ? this : nullptr;
}

}  // namespace uikit
