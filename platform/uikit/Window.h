// uikit::Window: a top-level component shown on the root above the others. Its content pane
// is a component made from a package; its close button hides it when clicked and its drag
// area drags it. The hooks run in this order:
//   first Show:  OnInit, then DoShowAnimation (whose default calls OnShown);
//   later Show:  DoShowAnimation only;
//   Show while showing: the window is only brought to the top;
//   Hide:        DoHideAnimation (default: HideImmediately);
//   HideImmediately: the window leaves the root, then OnHide.
// Showing and hiding are re-entrant: a hook may hide its own window or show another, and the
// window's state afterwards is whatever the last call made it. If OnInit throws, the window
// leaves the root again (it is not showing) and the next Show runs OnInit again.
#pragma once

#include <memory>

#include "platform/uikit/Component.h"

namespace uikit {

class Root;

class Window : public Component {
 public:
  Window();
  ~Window() override;

  Component* ContentPane() const { return contentPane_; }
  // Replaces (and destroys) the previous pane; the window takes the pane's size.
  void SetContentPane(std::unique_ptr<Component> pane);

  Object* CloseButton() const { return closeButton_; }
  void SetCloseButton(Object* button);
  Object* DragArea() const { return dragArea_; }
  void SetDragArea(Object* area);

  // On the game's root (Root::Main()).
  void Show();
  void ShowOn(Root& root);
  void Hide();
  void HideImmediately();
  bool IsShowing() const;
  bool IsInited() const { return inited_; }
  // A full-screen window and its content pane keep the root's size: when shown and whenever
  // the screen changes.
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
  void BringToFront();

 protected:
  virtual void OnInit() {}
  virtual void OnShown() {}
  virtual void OnHide() {}
  virtual void DoShowAnimation() { OnShown(); }
  virtual void DoHideAnimation() { HideImmediately(); }

 private:
  friend class Root;
  void RunShow(Root& root);

  Component* contentPane_ = nullptr;
  Object* closeButton_ = nullptr;
  std::weak_ptr<void> closeLife_;
  EventSignal::Token closeToken_ = 0;
  Object* dragArea_ = nullptr;
  std::weak_ptr<void> dragLife_;
  EventSignal::Token dragToken_ = 0;
  bool inited_ = false;
  bool fullScreen_ = false;
};

}  // namespace uikit
