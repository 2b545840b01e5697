// uikit::Root: the top of the UI tree. It maps screen pixels to the UI's logical units by a
// content scale (from the design resolution, e.g. 750 x 1334: the whole design fits the
// screen and the longer side grows), shows windows on top of one another, offers a modal
// wait that blocks input, and turns pointer input (fed by the app in screen pixels) into
// touch-begin, touch-end and click events that bubble from the deepest hit object up.
//
// Hits honour visible, touchable and shapes; an untouchable root hits nothing. "Touch is over
// the UI" is true while the pointer's last position hit a UI object; scene code reads it to
// ignore presses meant for the UI. A click goes to the deepest object under both the press
// and the release; dragging a list far enough scrolls it instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Component.h"

namespace uikit {

class Button;
class List;
class Window;

struct RootConfig {
  // URL of the component shown by the modal wait; empty: no modal wait configured.
  std::string modalWaiting;
  // Played on every button click through playSound, when both are set.
  std::string buttonSound;
  float buttonSoundVolume = 1;
  std::function<void(const std::string& sound, float volume)> playSound;
};

class Root : public Component {
 public:
  Root();
  ~Root() override;

  // The game's root; ResetMain replaces it with a fresh one (tests).
  static Root& Main();
  static void ResetMain();

  // Physical screen size; the logical size follows from the content scale (recomputed from
  // the design resolution, once one is set, so the two may be set in either order).
  void SetScreenSize(float widthPx, float heightPx);
  Vec2 ScreenSize() const { return screen_; }
  // Scale so the design resolution fits the screen (the smaller of the two ratios).
  void SetContentScaleFactor(int designWidth, int designHeight);
  float ContentScale() const { return contentScale_; }
  Vec2 ScreenToRoot(Vec2 px) const { return {px.x / contentScale_, px.y / contentScale_}; }
  Vec2 RootToScreen(Vec2 p) const { return {p.x * contentScale_, p.y * contentScale_}; }

  RootConfig& Config() { return config_; }
  void PlayButtonSound(const std::string& sound);

  void ShowWindow(Window& window);
  void HideWindow(Window& window);
  void HideWindowImmediately(Window& window);
  bool IsShowing(const Window& window) const;
  // Showing windows, bottom first.
  std::vector<Window*> Windows() const;
  Window* TopWindow() const;

  void ShowModalWait();
  void CloseModalWait();
  bool ModalWaiting() const { return modal_ != nullptr; }

  // Feeds the pointer's state for this frame (as the engine's input reports it): turns into
  // PointerDown, PointerMove or PointerUp as the state changed.
  void UpdatePointer(bool isDown, Vec2 px);
  void PointerDown(Vec2 px);
  void PointerMove(Vec2 px);
  void PointerUp(Vec2 px);
  // Drops the press without a click (focus lost).
  void CancelPointer();
  bool PointerIsDown() const { return down_; }
  Vec2 PointerPosition() const { return pointer_; }
  bool IsTouchOverUI() const { return overUI_; }
  // The object a press went down on, while it is held.
  Object* PressTarget() const;

  // Deepest touchable object at a point in root (logical) coordinates, or none.
  Object* HitTest(Vec2 point);

  // Moves the object with the pointer until the press ends.
  void StartDrag(Object& object);

 private:
  struct Weak {
    Object* object = nullptr;
    std::weak_ptr<void> life;
    Object* Get() const { return life.expired() ? nullptr : object; }
    void Set(Object* o) {
      object = o;
      life = o ? o->Life() : std::weak_ptr<void>();
    }
  };

  friend class Window;
  // Takes a window off without its OnHide (its OnInit failed).
  void DropWindow(Window& window);
  void Bubble(Object& from, EventSignal Object::*which, EventContext base);
  void KeepModalOnTop();
  void Release();
  static std::unique_ptr<Root>& MainSlot();

  void UpdateScale();
  void Fit(Window& window);

  Vec2 screen_;
  Vec2 design_;
  float contentScale_ = 1;
  RootConfig config_;
  Object* modal_ = nullptr;
  std::weak_ptr<void> modalLife_;

  bool down_ = false;
  bool overUI_ = false;
  bool scrolling_ = false;
  bool dragMoved_ = false;
  Vec2 pointer_;
  Vec2 downAt_;
  Weak pressTarget_;
  Weak pressedButton_;
  Weak dragged_;
  Weak scrollList_;
};

}  // namespace uikit
