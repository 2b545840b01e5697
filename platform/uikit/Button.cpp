/*
 * Resolves a button's pressed and selected state into a page of its controller named "button".
 * Clicks, presses and related page changes update the state and then go through UpdateLook, which
 * does nothing when that controller is absent.
 */
#include "platform/uikit/Button.h"

#include "platform/uikit/Loader.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"

namespace uikit {

Button::Button() : Component(ObjectKind::Button) {}

std::string Button::Title() const {
  // A title child wins over the stored copy, which serves buttons without one; the icon works the
  // same way.
  if (auto* t = GetChildAs<TextField>("title")) return t->Text();
  return title_;
}

void Button::SetTitle(std::string title) {
  if (auto* t = GetChildAs<TextField>("title")) t->SetText(title);
  title_ = std::move(title);
}

std::string Button::Icon() const {
  if (auto* l = GetChildAs<Loader>("icon")) return l->Url();
  return icon_;
}

void Button::SetIcon(std::string url) {
  if (auto* l = GetChildAs<Loader>("icon")) l->SetUrl(url);
  icon_ = std::move(url);
}

bool Button::Selected() const {
  // A related radio button derives its selection from the controller's page, so turning the page
  // deselects it without a call to it.
  if (mode_ == ButtonMode::Radio && related_ != nullptr)
    return related_->SelectedIndex() == relatedPage_;
  return selected_;
}

void Button::SetSelected(bool selected) {
  if (mode_ == ButtonMode::Common) return;
  selected_ = selected;
  if (selected && mode_ == ButtonMode::Radio && related_ != nullptr)
    related_->SetSelectedIndex(relatedPage_);
  UpdateLook();
}

void Button::SetRelation(Controller* controller, int page) {
  related_ = controller;
  relatedPage_ = page;
  if (related_ == nullptr) return;
  // The look follows the page, whoever turns it: another radio button or the code.
  related_->onChanged.Add([this, life = Life()] {
    if (!life.expired()) UpdateLook();
  });
  UpdateLook();
}

void Button::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  UpdateLook();
}

void Button::HandleClick() {
  if (Root* root = GetRoot()) root->PlayButtonSound(sound_);
  if (mode_ == ButtonMode::Check) {
    SetSelected(!selected_);
  } else if (mode_ == ButtonMode::Radio) {
    // Clicking a selected radio button leaves it selected; only check buttons toggle.
    SetSelected(true);
  }
}

void Button::UpdateLook() {
  Controller* look = GetController("button");
  if (look == nullptr) return;
  const bool selected = Selected();
  const char* page =
      pressed_ ? (selected ? "selectedDown" : "down") : (selected ? "selected" : "up");
  // Without a "selected" or "selectedDown" page, a selected button falls back to "down". If the
  // fallback is missing too, the current page stays.
  if (look->PageIndex(page) < 0) page = pressed_ || selected ? "down" : "up";
  if (look->PageIndex(page) >= 0) look->SetSelectedPage(page);
}

}  // namespace uikit
