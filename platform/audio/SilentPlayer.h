// audio::SilentPlayer: the backend without a device. It plays nothing and records every clip
// that would have started (after its delay, unless muted), so tests can assert what the
// game played; headless runs use it too.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio/AudioPlayer.h"

namespace audio {

class SilentPlayer final : public AudioPlayer {
 public:
  const std::vector<Play>& Played() const { return played_; }
  int Count(std::string_view id) const;
  void Clear() { played_.clear(); }
  // The volume music would play at now (0 while muted).
  float MusicVolumeOut() const { return musicVolume_; }
  bool OutputPaused() const { return outputPaused_; }

 protected:
  void StartMusic(const Play& play, float effectiveVolume) override;
  void SetMusicVolume(float effectiveVolume) override { musicVolume_ = effectiveVolume; }
  void HaltMusic() override { musicVolume_ = 0.0f; }
  void StartSound(const Play& play) override { played_.push_back(play); }
  void PauseOutput(bool paused) override { outputPaused_ = paused; }

 private:
  std::vector<Play> played_;
  float musicVolume_ = 0.0f;
  bool outputPaused_ = false;
};

}  // namespace audio
