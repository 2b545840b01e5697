/*
 * Tracks one pointer press at a time and keeps windows stacked as children the root does not own.
 * A press stores weak handles to its target, a button and a list that can scroll; moves then drag,
 * scroll or just update the position, and the release clears that state before it raises touch-end
 * and perhaps a click. Handles are weak because listeners may destroy objects in mid-press. Screen
 * and design size feed one scale, which sizes the root, the modal wait and full-screen windows.
 */
#include "platform/uikit/Root.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ProcessStatics.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Window.h"

namespace uikit {

namespace {
// Pointer travel (logical units) after which a press on a list scrolls instead of clicking.
constexpr float kScrollThreshold = 10.0f;
const platform::ResetOnStop resetMain([] { Root::ResetMain(); },
                                      platform::ProcessStatics::Stage::Services);
}  // namespace

Root::Root() : Component(ObjectKind::Root) {}

Root::~Root() = default;

// The slot is a function-local static, so it is built on first use and does not depend on the
// order in which files initialise.
std::unique_ptr<Root>& Root::MainSlot() {
  static std::unique_ptr<Root> main;
  return main;
}

// Created on demand, so a call after ResetMain returns a new root with default scale and config;
// references taken before the reset dangle.
Root& Root::Main() {
  auto& slot = MainSlot();
  if (!slot) slot = std::make_unique<Root>();
  return *slot;
}

void Root::ResetMain() {
  MainSlot().reset();
}

void Root::SetScreenSize(float widthPx, float heightPx) {
  screen_ = {widthPx, heightPx};
  UpdateScale();
}

void Root::SetContentScaleFactor(int designWidth, int designHeight) {
  design_ = {static_cast<float>(designWidth), static_cast<float>(designHeight)};
  UpdateScale();
}

// For a 750 x 1334 design on a 1500 x 3000 screen the ratios are 2 and about 2.25; the smaller
// gives scale 2 and a logical size of 750 x 1500.
void Root::UpdateScale() {
  contentScale_ = 1;
  // Until both sizes are known the scale stays 1, which also keeps the divisions here and in
  // ScreenToRoot away from zero.
  if (design_.x > 0 && design_.y > 0 && screen_.x > 0 && screen_.y > 0)
    contentScale_ = std::min(screen_.x / design_.x, screen_.y / design_.y);
  SetSize(screen_.x / contentScale_, screen_.y / contentScale_);
  if (modal_ != nullptr && !modalLife_.expired()) modal_->SetSize(Width(), Height());
  for (Window* window : Windows())
    Fit(*window);
}

void Root::Fit(Window& window) {
  if (!window.FullScreen()) return;
  window.SetSize(Width(), Height());
  if (Component* pane = window.ContentPane()) pane->SetSize(Width(), Height());
}

void Root::PlayButtonSound(const std::string& sound) {
  const std::string& name = sound.empty() ? config_.buttonSound : sound;
  if (!name.empty() && config_.playSound) config_.playSound(name, config_.buttonSoundVolume);
}

void Root::ShowWindow(Window& window) {
  // A window already on this root is only reordered; RunShow is skipped, so its hooks do not run
  // again.
  if (window.Parent() == this) {
    SetChildIndex(window, NumChildren() - 1);
    KeepModalOnTop();
    return;
  }
  // The returned owner is released, not dropped: dropping it would delete the window about to be
  // shown.
  if (window.Parent() != nullptr) (void)window.RemoveFromParent().release();
  Fit(window);
  AddUnowned(window);
  KeepModalOnTop();
  // Runs last because the hooks may hide the window again or throw.
  window.RunShow(*this);
}

void Root::HideWindow(Window& window) {
  window.Hide();
}

void Root::HideWindowImmediately(Window& window) {
  if (window.Parent() != this) return;
  // Detached before OnHide, so the hook sees the window as not showing and may show it again; a
  // repeated call returns above without a second OnHide.
  Detach(window);
  window.OnHide();
}

void Root::DropWindow(Window& window) {
  if (window.Parent() == this) Detach(window);
}

bool Root::IsShowing(const Window& window) const {
  return window.Parent() == this;
}

std::vector<Window*> Root::Windows() const {
  std::vector<Window*> out;
  for (int i = 0; i < NumChildren(); ++i) {
    if (auto* w = dynamic_cast<Window*>(GetChildAt(i))) out.push_back(w);
  }
  return out;
}

Window* Root::TopWindow() const {
  const auto all = Windows();
  return all.empty() ? nullptr : all.back();
}

void Root::ShowModalWait() {
  if (modal_ != nullptr && !modalLife_.expired()) {
    KeepModalOnTop();
    return;
  }
  std::unique_ptr<Object> made;
  if (!config_.modalWaiting.empty()) made = Packages::CreateObjectFromUrl(config_.modalWaiting);
  // With no URL, or when nothing could be created from it, a blank component serves as the cover.
  if (!made) made = std::make_unique<Component>();
  if (auto* c = dynamic_cast<Component*>(made.get())) c->SetOpaque(true);
  made->SetName("modalWait");
  made->SetSize(Width(), Height());
  modal_ = &AddChild(std::move(made));
  modalLife_ = modal_->Life();
}

void Root::CloseModalWait() {
  if (modal_ != nullptr && !modalLife_.expired()) RemoveChild(*modal_);
  // Cleared even if the object died elsewhere, since ModalWaiting looks at the pointer alone.
  modal_ = nullptr;
  modalLife_.reset();
}

void Root::KeepModalOnTop() {
  if (modal_ != nullptr && !modalLife_.expired()) SetChildIndex(*modal_, NumChildren() - 1);
}

// Goes from the topmost child down and never returns the root itself, so empty screen counts as
// not over the UI.
Object* Root::HitTest(Vec2 point) {
  if (!Touchable() || !Visible()) return nullptr;
  for (int i = NumChildren(); i-- > 0;) {
    Object* child = GetChildAt(i);
    if (child == nullptr) continue;
    if (Object* hit = child->Pick(point)) return hit;
  }
  return nullptr;
}

Object* Root::PressTarget() const {
  return down_ ? pressTarget_.Get() : nullptr;
}

void Root::StartDrag(Object& object) {
  // Ignored without a held press, because only Release ends a drag.
  if (down_) dragged_.Set(&object);
}

void Root::Bubble(Object& from, EventSignal Object::*which, EventContext base) {
  // Snapshot the chain: a listener may remove or destroy any object on it.
  std::vector<Weak> chain;
  for (Object* o = &from; o != nullptr; o = o->Parent()) {
    Weak w;
    w.Set(o);
    chain.push_back(w);
  }
  base.initiator = &from;
  for (const Weak& w : chain) {
    Object* o = w.Get();
    if (o == nullptr) continue;
    if (which == &Object::onClick) {
      if (auto* button = dynamic_cast<Button*>(o)) button->HandleClick();
      // HandleClick may have destroyed the button, so the handle is checked again before its
      // signal is touched.
      if (w.Get() == nullptr) continue;
    }
    base.sender = o;
    (o->*which).Invoke(base);
    if (base.stopped) return;
  }
}

// A change of button state wins over movement: a frame that both presses and moves yields only
// PointerDown, at the new position.
void Root::UpdatePointer(bool isDown, Vec2 px) {
  if (isDown && !down_) {
    PointerDown(px);
  } else if (!isDown && down_) {
    PointerUp(px);
  } else if (ScreenToRoot(px) != pointer_) {
    PointerMove(px);
  }
}

void Root::PointerDown(Vec2 px) {
  // Ends a press that is still held, so its button does not stay in the pressed state.
  Release();
  pointer_ = ScreenToRoot(px);
  downAt_ = pointer_;
  down_ = true;
  scrolling_ = false;
  Object* target = HitTest(pointer_);
  overUI_ = target != nullptr;
  if (target == nullptr) return;
  pressTarget_.Set(target);
  // Walking up from the target, the first match wins, so the innermost button and list are taken.
  // A list with nothing to scroll is passed over in favour of one around it.
  for (Object* o = target; o != nullptr; o = o->Parent()) {
    if (auto* list = dynamic_cast<List*>(o); list && list->MaxScroll() > 0 && !scrollList_.Get())
      scrollList_.Set(list);
    if (auto* button = dynamic_cast<Button*>(o); button && !pressedButton_.Get()) {
      pressedButton_.Set(button);
      button->SetPressed(true);
    }
  }
  EventContext ctx;
  ctx.position = pointer_;
  // Raised after down_ is set, so a touch-begin listener can call StartDrag, as a window's drag
  // area does.
  Bubble(*target, &Object::onTouchBegin, ctx);
}

void Root::PointerMove(Vec2 px) {
  const Vec2 at = ScreenToRoot(px);
  const Vec2 delta{at.x - pointer_.x, at.y - pointer_.y};
  pointer_ = at;
  overUI_ = HitTest(pointer_) != nullptr;
  if (!down_) return;
  // A drag takes precedence over list scrolling.
  if (Object* dragged = dragged_.Get()) {
    dragged->SetXY(dragged->X() + delta.x, dragged->Y() + delta.y);
    dragMoved_ = dragMoved_ || delta.x != 0 || delta.y != 0;
    return;
  }
  if (auto* list = static_cast<List*>(scrollList_.Get())) {
    // Distance counts from the press point, not per move. Pressed at (0, 0), a move to (6, 0) does
    // nothing; at (6, 8) the distance is 10, the button is unpressed and the list scrolls by the
    // whole (6, 8). Later moves add only their own delta.
    if (!scrolling_ && std::hypot(at.x - downAt_.x, at.y - downAt_.y) >= kScrollThreshold) {
      scrolling_ = true;
      if (auto* button = static_cast<Button*>(pressedButton_.Get())) button->SetPressed(false);
      list->ScrollBy({at.x - downAt_.x, at.y - downAt_.y});
    } else if (scrolling_) {
      list->ScrollBy(delta);
    }
  }
}

void Root::PointerUp(Vec2 px) {
  if (!down_) return;
  pointer_ = ScreenToRoot(px);
  Object* up = HitTest(pointer_);
  overUI_ = up != nullptr;
  Object* down = pressTarget_.Get();
  // Must be read before Release, which clears both flags.
  const bool clicked = !scrolling_ && !dragMoved_;
  Release();
  if (down == nullptr) return;
  EventContext ctx;
  ctx.position = pointer_;
  // Weak handles: touch-end listeners may destroy either object.
  Weak downW, upW;
  downW.Set(down);
  upW.Set(up);
  Bubble(*down, &Object::onTouchEnd, ctx);
  down = downW.Get();
  up = upW.Get();
  if (!clicked || down == nullptr || up == nullptr) return;
  // The click goes to the deepest object under both the press and the release.
  Object* target = nullptr;
  // Finds the closest common ancestor: pressing a button's icon and releasing on its label clicks
  // the button.
  for (Object* a = up; a != nullptr && target == nullptr; a = a->Parent()) {
    for (Object* b = down; b != nullptr; b = b->Parent()) {
      if (a == b) {
        target = a;
        break;
      }
    }
  }
  // If only the root is shared, press and release were on unrelated objects and there is no click.
  if (target == nullptr || target == this) return;
  Bubble(*target, &Object::onClick, ctx);
}

void Root::CancelPointer() {
  Release();
}

void Root::Release() {
  if (auto* button = static_cast<Button*>(pressedButton_.Get())) button->SetPressed(false);
  down_ = false;
  scrolling_ = false;
  dragMoved_ = false;
  pressTarget_.Set(nullptr);
  pressedButton_.Set(nullptr);
  dragged_.Set(nullptr);
  scrollList_.Set(nullptr);
}

}  // namespace uikit
