// UiBase: the base of every screen and dialog. Its content is the package component named
// after the window (WinName) in its package (PanelName), built on the first show; the named
// children, the controllers and the listed transitions are indexed for the screen, the child
// named CloseBtnName closes the window and DragAreaName drags it. Missing pieces fail with
// the game's messages: "创建<WinName>窗口页面失败" for a package without the component and
// "动效--[<name>]--不存在！" for a listed transition the component lacks.
//
// Every window but the main and the in-level screens catches every tap on the screen, whatever
// its layout and the screen's shape.
//
// Screens find children through Get<T>(name), which fails loudly (naming the window and the
// child) instead of handing back nothing. Windows are created once by the registry and kept.
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/UiError.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Controller.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Loader.h"
#include "platform/uikit/ProgressBar.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Transition.h"
#include "platform/uikit/Window.h"

class UiBase : public uikit::Window {
 public:
  std::string CloseBtnName = "Btn_Close";
  std::string DragAreaName = "Img_DragArea";
  std::map<std::string, uikit::Object*> UiObjs;
  std::map<std::string, uikit::Controller*> UiCtrls;
  std::map<std::string, uikit::Transition*> UiTions;
  std::any WinData;
  bool IsNeedShowAni = false;
  bool IsNeedHideAni = false;

  UiBase() = default;
  ~UiBase() override = default;

  virtual std::string WinName() const = 0;
  virtual std::string PanelName() const = 0;
  // The transitions the window plays by name; empty when it plays none.
  virtual std::vector<std::string> TionNameArray() const { return {}; }
  virtual void OnDestroy() {}
  virtual void OnBtnClose() {}
  // OnDestroy, then the window leaves the root (without OnHide).
  virtual void Dispose();

  void GetData(std::any payload) { WinData = std::move(payload); }
  const std::any& GetData() const { return WinData; }

  // A child of the content pane by name; "a.b" continues inside child a unless a child is
  // named "a.b" itself (authored names such as "btn0.3"). Throws UiError
  // naming the window and the child when it is missing or not a T.
  template <typename T = uikit::Object>
  T& Get(std::string_view name) const {
    uikit::Object& o = Child(name);
    if constexpr (std::is_same_v<T, uikit::Object>) {
      return o;
    } else {
      T* typed = dynamic_cast<T*>(&o);
      if (typed == nullptr) WrongType(name);
      return *typed;
    }
  }
  uikit::Button& Btn(std::string_view name) const { return Get<uikit::Button>(name); }
  uikit::TextField& Txt(std::string_view name) const { return Get<uikit::TextField>(name); }
  uikit::Loader& Ldr(std::string_view name) const { return Get<uikit::Loader>(name); }
  uikit::List& Lst(std::string_view name) const { return Get<uikit::List>(name); }
  uikit::ProgressBar& Bar(std::string_view name) const { return Get<uikit::ProgressBar>(name); }
  uikit::Controller& Ctrl(std::string_view name) const;
  uikit::Transition& Tion(std::string_view name) const;

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;
  void DoShowAnimation() override;
  void DoHideAnimation() override;
  // Whether the window takes every tap on the whole screen (outside its pieces too), so that
  // nothing beneath it reacts. Only the main and the in-level screens let taps through to the
  // board.
  virtual bool CatchesEveryTap() const { return true; }
  uikit::Object* PickLocal(uikit::Vec2 local) override;

 private:
  uikit::Object& Child(std::string_view name) const;
  [[noreturn]] void WrongType(std::string_view name) const;
};
