/*
 * Builds a window's content from its package, indexes the named pieces and runs the show and hide
 * animations. OnInit fills UiObjs, UiCtrls and UiTions, and the lookups by name start from those
 * maps, so they throw until it has run. The maps hold plain pointers into the content pane, which
 * owns the pieces. DoShowAnimation leads to OnShown, either at once or when its tween ends.
 */
#include "game/ui/UiBase.h"

#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/UiTween.h"

// RemoveFromParent hands back an owning pointer, which is released here because UiManager's list
// also owns the window and would delete it a second time.
void UiBase::Dispose() {
  OnDestroy();
  // Leaves the root without OnHide: a window being disposed is not a screen closing.
  if (Parent() != nullptr) (void)RemoveFromParent().release();
}

void UiBase::OnInit() {
  uikit::Window::OnInit();
  SetName(WinName());
  UiObjs.clear();
  UiCtrls.clear();
  UiTions.clear();

  std::unique_ptr<uikit::Object> made = uikit::Packages::CreateObject(PanelName(), WinName());
  auto* pane = dynamic_cast<uikit::Component*>(made.get());
  // Until this check passes, made still owns the object, so the throw destroys it.
  if (pane == nullptr) throw UiError("创建" + WinName() + "窗口页面失败");
  (void)made.release();
  SetContentPane(std::unique_ptr<uikit::Component>(pane));

  SetXY(0, 0);
  SetScale(1, 1);
  // Every window covers the screen, whatever its shape, and follows it when it changes.
  SetFullScreen(true);
  const uikit::Root& root = uikit::Root::Main();
  pane->SetSize(root.Width(), root.Height());
  SetSize(root.Width(), root.Height());

  for (int i = 0; i < pane->NumChildren(); ++i) {
    uikit::Object* child = pane->GetChildAt(i);
    UiObjs[child->Name()] = child;  // a later child with the same name wins
    if (child->Name() == CloseBtnName) SetCloseButton(child);
    if (child->Name() == DragAreaName) SetDragArea(child);
  }
  for (int i = 0; i < pane->NumControllers(); ++i) {
    uikit::Controller* c = pane->GetControllerAt(i);
    UiCtrls[c->Name()] = c;
  }
  for (const std::string& name : TionNameArray()) {
    uikit::Transition* t = pane->GetTransition(name);
    if (t == nullptr) throw UiError("动效--[" + name + "]--不存在！");
    UiTions[name] = t;
  }
  // A centred pivot makes the scale animations work from the middle.
  SetPivot(0.5f, 0.5f);
}

void UiBase::OnShown() {
  uikit::Window::OnShown();
  SetVisible(true);
}

void UiBase::OnHide() {
  uikit::Window::OnHide();
}

void UiBase::DoShowAnimation() {
  if (!IsNeedShowAni) {
    // The hide animation leaves the scale at 0, so it is reset even without a show animation.
    SetScale(1, 1);
    OnShown();
    return;
  }
  uikit::Root& root = uikit::Root::Main();
  // Captured for the callback, so the wait is closed there only if it was opened here.
  const bool modal = !root.Config().modalWaiting.empty();
  if (modal) root.ShowModalWait();
  SetScale(0.6f, 0.6f);
  uikit::TweenScale(*this, {1, 1}, 0.3f)
      .SetEase(tween::Ease::OutBounce)
      .SetUnscaled()
      .OnComplete([this, modal] {
        if (modal) uikit::Root::Main().CloseModalWait();
        OnShown();
      });
}

void UiBase::DoHideAnimation() {
  if (!IsNeedHideAni) {
    HideImmediately();
    return;
  }
  uikit::TweenScale(*this, {0, 0}, 0.3f).OnComplete([this] { uikit::Window::DoHideAnimation(); });
}

uikit::Object* UiBase::PickLocal(uikit::Vec2 local) {
  // The pieces are asked first; the window itself takes the tap only when none was hit.
  if (uikit::Object* hit = uikit::Window::PickLocal(local)) return hit;
  return CatchesEveryTap() ? this : nullptr;
}

uikit::Object& UiBase::Child(std::string_view name) const {
  // Authored names may hold a dot ("btn0.3"): the whole text first, then the longest named
  // prefix ("btn0.3.title" is "title" inside "btn0.3").
  uikit::Object* found = nullptr;
  if (auto exact = UiObjs.find(std::string(name)); exact != UiObjs.end()) found = exact->second;
  // For "a.b.c" this tries "c" inside "a.b", then "b.c" inside "a". The dot > 0 test skips an
  // empty prefix and keeps dot - 1 from wrapping round.
  for (auto dot = name.rfind('.'); found == nullptr && dot != std::string_view::npos && dot > 0;
       dot = name.rfind('.', dot - 1)) {
    auto it = UiObjs.find(std::string(name.substr(0, dot)));
    auto* inner = it == UiObjs.end() ? nullptr : dynamic_cast<uikit::Component*>(it->second);
    if (inner != nullptr) found = inner->GetChildByPath(name.substr(dot + 1));
  }
  if (found == nullptr)
    throw UiError("窗口[" + WinName() + "]没有名为[" + std::string(name) + "]的子对象");
  return *found;
}

void UiBase::WrongType(std::string_view name) const {
  throw UiError("窗口[" + WinName() + "]的子对象[" + std::string(name) + "]类型不对");
}

uikit::Controller& UiBase::Ctrl(std::string_view name) const {
  auto it = UiCtrls.find(std::string(name));
  if (it == UiCtrls.end())
    throw UiError("窗口[" + WinName() + "]没有名为[" + std::string(name) + "]的控制器");
  return *it->second;
}

uikit::Transition& UiBase::Tion(std::string_view name) const {
  // Finds only transitions listed in TionNameArray, even if the component has others.
  auto it = UiTions.find(std::string(name));
  if (it == UiTions.end())
    throw UiError("窗口[" + WinName() + "]没有名为[" + std::string(name) + "]的动效");
  return *it->second;
}
