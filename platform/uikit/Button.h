// uikit::Button: a component that reacts to clicks. Its "title" child (a text) and "icon"
// child (a loader) carry the title and icon; while pressed it shows its pressed look (its
// "button" controller goes to the "down" page when it has one, and the renderer applies the
// down effect). A check button toggles its selection; a radio button selects a page of a
// controller of its parent. Every click plays the root's global click sound.
#pragma once

#include <string>

#include "platform/uikit/Component.h"

namespace uikit {

enum class ButtonMode { Common, Check, Radio };
enum class DownEffect { None, Dark, Scale };

class Button : public Component {
 public:
  Button();

  std::string Title() const;
  void SetTitle(std::string title);
  std::string Icon() const;
  void SetIcon(std::string url);

  ButtonMode Mode() const { return mode_; }
  void SetMode(ButtonMode mode) { mode_ = mode; }
  DownEffect GetDownEffect() const { return downEffect_; }
  float DownEffectValue() const { return downEffectValue_; }
  void SetDownEffect(DownEffect effect, float value) {
    downEffect_ = effect;
    downEffectValue_ = value;
  }

  bool Pressed() const { return pressed_; }
  bool Selected() const;
  void SetSelected(bool selected);

  // Radio buttons: clicking puts `controller` (of the parent) on `page`.
  void SetRelation(Controller* controller, int page);
  Controller* RelatedController() const { return related_; }
  int RelatedPage() const { return relatedPage_; }

  // Sound name for this button; empty uses the root's global click sound.
  const std::string& Sound() const { return sound_; }
  void SetSound(std::string sound) { sound_ = std::move(sound); }

  // Called by the root while the pointer holds the button down.
  void SetPressed(bool pressed);
  // Called by the root before the click bubbles.
  void HandleClick();

 private:
  void UpdateLook();

  std::string title_;
  std::string icon_;
  ButtonMode mode_ = ButtonMode::Common;
  DownEffect downEffect_ = DownEffect::None;
  float downEffectValue_ = 0.8f;
  bool pressed_ = false;
  bool selected_ = false;
  Controller* related_ = nullptr;
  int relatedPage_ = -1;
  std::string sound_;
};

}  // namespace uikit
