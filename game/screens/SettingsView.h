// SettingsView: the settings dialog of the main screen: music, sound and vibration switches.
// Music and sound are the prefs "music" and "sound" (1 on, the default), vibration the
// record's IsVibrator (0 off, the default). A switch takes effect at once and is stored at
// once, so it holds across restarts; start-up applies the stored audio switches.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class SettingsView : public UiBase {
 public:
  std::string WinName() const override { return "SettingsView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void Toggle(const char* button);
  void ShowSwitches();
};
