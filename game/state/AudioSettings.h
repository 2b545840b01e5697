// ApplyAudioSettings: mutes the music and the sounds as the player's settings say (the record's
// `music` and `sound`). Start-up calls it once, the settings window on every toggle.
#pragma once

void ApplyAudioSettings();
