// audio::MixerPlayer: the SDL_mixer backend. Clips load on first use from the clip folders,
// as <id>.wav or <id>.ogg, the first folder holding the clip winning (so authored clips can
// sit in front of generated ones), and stay cached. Music streams and loops; sounds play on
// a pool of mixing channels (the oldest gives way when all are busy). A clip that is missing
// or does not load is logged once and stays silent.
// The build writes the generated clips to <build>/assets/Audio, beside bin/.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/AudioPlayer.h"

namespace audio {

class MixerPlayer final : public AudioPlayer {
 public:
  // nullptr, with a log line, when no audio device opens.
  static std::unique_ptr<MixerPlayer> Open(std::vector<std::filesystem::path> clipDirs);
  ~MixerPlayer() override;

  bool IsMusicPlaying() const;
  int SoundsPlaying() const;
  // Loads (or finds cached) a clip; false when it is missing or broken.
  bool Preload(ClipKind kind, std::string_view id);

 protected:
  void StartMusic(const Play& play, float effectiveVolume) override;
  void SetMusicVolume(float effectiveVolume) override;
  void HaltMusic() override;
  void StartSound(const Play& play) override;
  void PauseOutput(bool paused) override;

 private:
  struct Impl;
  explicit MixerPlayer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The SDL_mixer player, or a silent one (saying so in the log) when no device opens: the
// game runs silent rather than failing.
std::unique_ptr<AudioPlayer> OpenMixerOrSilent(std::vector<std::filesystem::path> clipDirs);

}  // namespace audio
