/*
 * Keeps an ordered list of child slots, each pairing an object with an owning pointer that stays
 * empty for unowned children. Adding a child sets its parent_ and removing it clears that again,
 * so the list and the back pointers must change together. PickLocal asks later slots first. Size
 * changes run through OnSizeChanged into Place, which works out an anchored child's shift and size
 * from the layout size.
 */
#include "platform/uikit/Component.h"

#include <algorithm>
#include <cassert>

#include "platform/uikit/Transition.h"

namespace uikit {

Component::Component() : Object(ObjectKind::Component) {}
Component::Component(ObjectKind kind) : Object(kind) {}

Component::~Component() {
  // Transitions go first: they point at children.
  transitions_.clear();
  // The list is emptied and every parent_ cleared before the first child dies, so no child can
  // reach this half-destroyed component through its parent. Children then go last to first; an
  // unowned one only loses its slot.
  std::vector<Slot> children = std::move(children_);
  children_.clear();
  for (auto& slot : children)
    slot.object->parent_ = nullptr;
  while (!children.empty()) {
    children.pop_back();
  }
}

Object* Component::GetChildAt(int index) const {
  if (index < 0 || index >= NumChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)].object;
}

Object* Component::GetChild(std::string_view name) const {
  for (const auto& slot : children_) {
    if (slot.object->Name() == name) return slot.object;
  }
  return nullptr;
}

Object* Component::GetChildByPath(std::string_view path) const {
  // Authored names may hold a dot ("btn0.3"): the whole text first, then the longest named
  // prefix ("btn0.3.title" is "title" inside "btn0.3").
  if (Object* exact = GetChild(path)) return exact;
  // For "btn0.3.title" the first try is "title" inside "btn0.3"; if that fails, "3.title" inside
  // "btn0". The dot > 0 test also keeps dot - 1 from wrapping round to npos, which would restart
  // the search from the end.
  for (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0;
       dot = path.rfind('.', dot - 1)) {
    if (auto* inner = dynamic_cast<Component*>(GetChild(path.substr(0, dot)))) {
      if (Object* found = inner->GetChildByPath(path.substr(dot + 1))) return found;
    }
  }
  return nullptr;
}

int Component::GetChildIndex(const Object& child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].object == &child) return static_cast<int>(i);
  }
  return -1;
}

void Component::SetChildIndex(Object& child, int index) {
  const int from = GetChildIndex(child);
  if (from < 0) return;
  index = std::clamp(index, 0, NumChildren() - 1);
  if (from == index) return;
  // index is the final position, counted after the slot has been taken out: moving A in [A, B, C]
  // to 2 gives [B, C], then [B, C, A].
  Slot slot = std::move(children_[static_cast<std::size_t>(from)]);
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, std::move(slot));
}

Object& Component::AddChild(std::unique_ptr<Object> child) {
  return AddChildAt(std::move(child), NumChildren());
}

Object& Component::AddChildAt(std::unique_ptr<Object> child, int index) {
  assert(child != nullptr && child->parent_ == nullptr);
  Object& ref = *child;
  ref.parent_ = this;
  index = std::clamp(index, 0, NumChildren());
  children_.insert(children_.begin() + index, Slot{&ref, std::move(child)});
  // Runs once the child is linked, so an anchored child added after a resize is laid out at once.
  Place(ref);
  return ref;
}

void Component::AddUnowned(Object& child) {
  assert(child.parent_ == nullptr);
  child.parent_ = this;
  children_.push_back(Slot{&child, nullptr});
}

// Unlinks without calling OnRemoved. The owning pointer is released so that erasing the slot does
// not delete the child a second time.
void Component::Detach(Object& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->object == &child) {
      // Only reached for unowned children or an object dying on its own.
      (void)it->owned.release();
      children_.erase(it);
      child.parent_ = nullptr;
      return;
    }
  }
}

std::unique_ptr<Object> Component::RemoveChild(Object& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->object == &child) {
      // Ownership leaves the slot before the erase, so an owned child is still alive for
      // OnRemoved, which runs with parent_ already cleared.
      std::unique_ptr<Object> owned = std::move(it->owned);
      children_.erase(it);
      child.parent_ = nullptr;
      child.OnRemoved();
      return owned;
    }
  }
  return nullptr;
}

void Component::RemoveChildren() {
  while (!children_.empty())
    RemoveChild(*children_.back().object);
}

Controller* Component::GetControllerAt(int index) const {
  if (index < 0 || index >= NumControllers()) return nullptr;
  return controllers_[static_cast<std::size_t>(index)].get();
}

Controller* Component::GetController(std::string_view name) const {
  for (const auto& c : controllers_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

Controller& Component::AddController(std::unique_ptr<Controller> controller) {
  controller->parent_ = this;
  controllers_.push_back(std::move(controller));
  return *controllers_.back();
}

Transition* Component::GetTransitionAt(int index) const {
  if (index < 0 || index >= NumTransitions()) return nullptr;
  return transitions_[static_cast<std::size_t>(index)].get();
}

Transition* Component::GetTransition(std::string_view name) const {
  for (const auto& t : transitions_) {
    if (t->Name() == name) return t.get();
  }
  return nullptr;
}

Transition& Component::AddTransition(std::unique_ptr<Transition> transition) {
  transitions_.push_back(std::move(transition));
  return *transitions_.back();
}

void Component::SetLayoutSize(float width, float height) {
  layoutSize_ = {width, height};
  Component::OnSizeChanged();  // the children only: its own size did not change
}

void Component::OnSizeChanged() {
  // By index: a stretched child's own layout never changes this list, but stay safe if it did.
  for (std::size_t i = 0; i < children_.size(); ++i)
    Place(*children_[i].object);
}

void Component::Place(Object& child) {
  const Anchors anchors = child.anchors_;
  if (anchors == Anchors{}) {
    child.shift_ = {};
    return;
  }
  // Shift and stretched length come from the authored size and the total growth, not from the last
  // result, so repeated resizes do not add up. With a layout height of 1334 and a height of 1434,
  // grow.y is 100: End shifts by 100, Center by 50, and Stretch turns an authored 200 into 300.
  const bool laidOut = layoutSize_.x > 0 && layoutSize_.y > 0;
  const Vec2 grow = laidOut ? Vec2{Width() - layoutSize_.x, Height() - layoutSize_.y} : Vec2{};
  Vec2 size = child.Size();
  auto along = [](Anchor a, float by, float& shift, float authored, float& length) {
    shift = a == Anchor::Center ? by * 0.5f : a == Anchor::End ? by : 0.0f;
    if (a == Anchor::Stretch) length = std::max(0.0f, authored + by);
  };
  along(anchors.x, grow.x, child.shift_.x, child.anchorSize_.x, size.x);
  along(anchors.y, grow.y, child.shift_.y, child.anchorSize_.y, size.y);
  if (anchors.x == Anchor::Stretch || anchors.y == Anchor::Stretch) child.SetSize(size.x, size.y);
}

Object* Component::PickLocal(Vec2 local) {
  if (clip_ && !ContainsLocal(local)) return nullptr;
  for (auto i = children_.size(); i-- > 0;) {
    // Guards against a list that shrank during an earlier Pick call.
    if (i >= children_.size()) continue;
    if (Object* hit = children_[i].object->Pick(local)) return hit;
  }
  return opaque_ && ContainsLocal(local) ? this : nullptr;
}

}  // namespace uikit
