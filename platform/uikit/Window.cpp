/*
 * Holds a window's pane, its close and drag hooks, and its show and hide steps. Show and hide
 * requests go to the root, which changes the child list and calls back into RunShow or OnHide;
 * whether the window is showing is read from its parent, not stored.
 */
#include "platform/uikit/Window.h"

#include "platform/uikit/Root.h"

namespace uikit {

Window::Window() : Component(ObjectKind::Window) {}

Window::~Window() {
  // Leaving the root is enough; OnHide is not for a window being destroyed.
  if (Parent() != nullptr) (void)RemoveFromParent().release();
}

void Window::SetContentPane(std::unique_ptr<Component> pane) {
  // Both listeners are detached while the old pane is still alive, so set the close button and
  // drag area after the pane.
  SetCloseButton(nullptr);
  SetDragArea(nullptr);
  if (contentPane_ != nullptr) {
    RemoveChild(*contentPane_);
    contentPane_ = nullptr;
  }
  if (!pane) return;
  SetSize(pane->Width(), pane->Height());
  contentPane_ = &Add(std::move(pane));
  // Index 0 keeps the pane behind the window's other children.
  SetChildIndex(*contentPane_, 0);
}

void Window::SetCloseButton(Object* button) {
  if (Object* old = closeLife_.expired() ? nullptr : closeButton_) old->onClick.Remove(closeToken_);
  closeButton_ = button;
  closeLife_ = button ? button->Life() : std::weak_ptr<void>();
  if (button != nullptr) closeToken_ = button->onClick.Add([this] { Hide(); });
}

void Window::SetDragArea(Object* area) {
  if (Object* old = dragLife_.expired() ? nullptr : dragArea_) old->onTouchBegin.Remove(dragToken_);
  dragArea_ = area;
  dragLife_ = area ? area->Life() : std::weak_ptr<void>();
  if (area != nullptr) {
    dragToken_ = area->onTouchBegin.Add([this] {
      // The root is looked up at touch time, as the window may have changed roots since.
      if (Root* root = GetRoot()) root->StartDrag(*this);
    });
  }
}

void Window::Show() {
  ShowOn(Root::Main());
}

void Window::ShowOn(Root& root) {
  root.ShowWindow(*this);
}

void Window::Hide() {
  // An override of DoHideAnimation must end in HideImmediately, or the window stays on the root.
  if (IsShowing()) DoHideAnimation();
}

void Window::HideImmediately() {
  if (auto* root = dynamic_cast<Root*>(Parent())) root->HideWindowImmediately(*this);
}

bool Window::IsShowing() const {
  return dynamic_cast<Root*>(Parent()) != nullptr;
}

void Window::BringToFront() {
  if (auto* root = dynamic_cast<Root*>(Parent())) root->ShowWindow(*this);
}

void Window::RunShow(Root& root) {
  if (!inited_) {
    try {
      OnInit();
    } catch (...) {
      // OnInit may already have taken the window off this root before throwing.
      if (Parent() == &root) root.DropWindow(*this);
      throw;
    }
    inited_ = true;
    // OnInit may have hidden its own window, in which case no show animation runs.
    if (!IsShowing()) return;
  }
  DoShowAnimation();
}

}  // namespace uikit
