// SignInView: the 15-day sign-in calendar counted from the player's first start. Every day
// reached (24 hours after the first start's moment, not at midnight) can be signed once, in
// any order and later; a signature adds to SignNum and pays half an envelope of the current
// grade through the award screen. The signed days live in the object store under "siginList"
// and are stored when the window goes away.
//
// An unset first start (the minimum date) counts as today: the calendar then has one day.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"
#include "platform/base/DateTime.h"

class SignInView : public UiBase {
 public:
  static constexpr int kDays = 15;
  static constexpr const char* kSignInListKey = "siginList";

  std::vector<int> siginList;
  int signDays = 0;
  std::vector<int> canSiginID;
  uikit::List* list = nullptr;

  std::string WinName() const override { return "SignInView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // Days reached by `today` for a first start at `firstLogin`, day 1 included.
  static int DaysReached(platform::DateTime firstLogin, platform::DateTime today);

  void OnGet();
  void OnClose();
  // Signs day index i (from 0) when it is reached and not yet signed.
  void SignDay(int i);

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void DrawDay(int i, uikit::Object& item);
  bool IsSigned(int i) const;
  void Sign(int i);
};
