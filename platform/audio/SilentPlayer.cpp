/*
 * Counts recorded plays by id, music and sounds alike, and keeps the level at which music last
 * started, 0 when muted.
 */
#include "platform/audio/SilentPlayer.h"

#include <algorithm>

namespace audio {

int SilentPlayer::Count(std::string_view id) const {
  return static_cast<int>(
      std::count_if(played_.begin(), played_.end(), [&](const Play& p) { return p.id == id; }));
}

void SilentPlayer::StartMusic(const Play& play, float effectiveVolume) {
  played_.push_back(play);
  musicVolume_ = effectiveVolume;
}

}  // namespace audio
