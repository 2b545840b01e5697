// uikit::Component: an object with ordered children, controllers and transitions, as authored
// in a package file. Children are found by name (the first with that name) or by a dotted
// path ("btnTixian.txtGold"). A component is hit only through its children unless it is
// opaque; a clipping component hides what lies outside its rectangle.
//
// A component's layout size is the size its children's places were authored for; while the
// component has another size, its anchored children follow its edges (Object::SetAnchors).
//
// Children are owned; windows shown on the root are the one exception (their registry owns
// them), so removing or destroying never touches a window's lifetime.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/uikit/Controller.h"
#include "platform/uikit/Object.h"

namespace uikit {

class Transition;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  int NumChildren() const { return static_cast<int>(children_.size()); }
  Object* GetChildAt(int index) const;
  Object* GetChild(std::string_view name) const;
  // "a.b" is b inside child a, unless a child is named "a.b" itself ("btn0.3").
  Object* GetChildByPath(std::string_view path) const;
  template <typename T>
  T* GetChildAs(std::string_view name) const {
    return dynamic_cast<T*>(GetChild(name));
  }
  int GetChildIndex(const Object& child) const;
  void SetChildIndex(Object& child, int index);

  Object& AddChild(std::unique_ptr<Object> child);
  Object& AddChildAt(std::unique_ptr<Object> child, int index);
  template <typename T>
  T& Add(std::unique_ptr<T> child) {
    T& ref = *child;
    AddChild(std::unique_ptr<Object>(std::move(child)));
    return ref;
  }
  // Empty for a child the component does not own (a window).
  std::unique_ptr<Object> RemoveChild(Object& child);
  void RemoveChildren();

  int NumControllers() const { return static_cast<int>(controllers_.size()); }
  Controller* GetControllerAt(int index) const;
  Controller* GetController(std::string_view name) const;
  Controller& AddController(std::unique_ptr<Controller> controller);

  int NumTransitions() const { return static_cast<int>(transitions_.size()); }
  Transition* GetTransitionAt(int index) const;
  Transition* GetTransition(std::string_view name) const;
  Transition& AddTransition(std::unique_ptr<Transition> transition);

  bool Opaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  bool Clip() const { return clip_; }
  void SetClip(bool clip) { clip_ = clip; }

  // Zero (the default) lays nothing out: anchors then keep children where they are.
  Vec2 LayoutSize() const { return layoutSize_; }
  void SetLayoutSize(float width, float height);

 protected:
  explicit Component(ObjectKind kind);
  Object* PickLocal(Vec2 local) override;
  // Lays the anchored children out again; overrides call it first.
  void OnSizeChanged() override;
  // Windows join the root without handing over ownership.
  void AddUnowned(Object& child);
  void Detach(Object& child);

 private:
  friend class Object;
  void Place(Object& child);
  struct Slot {
    Object* object;
    std::unique_ptr<Object> owned;
  };
  std::vector<Slot> children_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  std::vector<std::unique_ptr<Transition>> transitions_;
  bool opaque_ = false;
  bool clip_ = false;
  Vec2 layoutSize_;
};

}  // namespace uikit
