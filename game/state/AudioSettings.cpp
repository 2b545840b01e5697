/*
 * Mutes a channel only when its stored switch is 0; other values leave it audible.
 */
#include "game/state/AudioSettings.h"

#include "game/state/MyGameInfo.h"
#include "platform/audio/AudioPlayer.h"

void ApplyAudioSettings() {
  const MyGameInfo& info = MyGameInfo::Instance();
  audio::Player().MusicMuted(info.music() == 0);
  audio::Player().SoundMuted(info.sound() == 0);
}
