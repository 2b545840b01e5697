/*
 * Links the three switches and the player's record in both directions. A tap goes through Toggle,
 * which stores the button's state, applies the audio and redraws; OnShown and Toggle both end in
 * ShowSwitches, so the buttons show what the record holds.
 */
#include "game/screens/SettingsView.h"

#include <cstring>

#include "game/state/AudioSettings.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(SettingsView);

void SettingsView::OnInit() {
  UiBase::OnInit();
  for (const char* name : {"btnMusic", "btnSound", "btnVibrate"})
    Btn(name).onClick.Add([this, name] { Toggle(name); });
  Btn("btnClose").onClick.Add([this] { HideImmediately(); });
}

void SettingsView::OnShown() {
  UiBase::OnShown();
  ShowSwitches();
}

void SettingsView::Toggle(const char* button) {
  MyGameInfo& info = MyGameInfo::Instance();
  // The check button has flipped itself already; the record is what counts.
  const bool on = Btn(button).Selected();
  if (std::strcmp(button, "btnMusic") == 0) {
    info.music(on ? 1 : 0);
  } else if (std::strcmp(button, "btnSound") == 0) {
    info.sound(on ? 1 : 0);
  } else {
    // The branch takes whatever is neither music nor sound, so a fourth button would need its own
    // test.
    info.IsVibrator(on ? 1 : 0);
  }
  // Comes after the writes, because it reads the record rather than the buttons.
  ApplyAudioSettings();
  ShowSwitches();
}

void SettingsView::ShowSwitches() {
  const MyGameInfo& info = MyGameInfo::Instance();
  Btn("btnMusic").SetSelected(info.music() != 0);
  Btn("btnSound").SetSelected(info.sound() != 0);
  Btn("btnVibrate").SetSelected(info.IsVibrator() == 1);
}
