// audio::AudioPlayer: plays the game's clips by id: one music clip at a time, looping, and any
// number of short sounds over it, each with a volume and an optional delay. It also holds the
// UI's button-click sound and the music and sound mute flags. Backends (SDL_mixer, silent)
// only start and stop clips; delays, mutes and the current music live here, so every backend
// behaves alike. The app installs the backend with SetPlayer and advances delays once a
// frame with Update(unscaledDt). Bad ids and missing clips are log lines, never failures.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

enum class ClipKind { Music, Sound };

struct Play {
  ClipKind kind = ClipKind::Sound;
  std::string id;
  float volume = 1.0f;  // 0 to 1
  float delay = 0.0f;   // as requested, seconds
  bool fromStart = true;
};

class AudioPlayer {
 public:
  AudioPlayer() = default;
  virtual ~AudioPlayer() = default;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Replaces the music (and any music still waiting out a delay). With fromStart false, the
  // clip that is already the music keeps playing where it is and only takes the new volume.
  void PlayMusic(std::string_view id, float volume = 1.0f, float delay = 0.0f,
                 bool fromStart = true);
  void StopMusic();
  void PlaySound(std::string_view id, float volume = 1.0f, float delay = 0.0f);

  // The sound every UI button plays when clicked; empty for none.
  void SetButtonSound(std::string_view id);
  const std::string& ButtonSound() const { return buttonSound_; }
  void PlayButtonSound();

  // Muted music keeps its place and comes back when unmuted; muted sounds are not played.
  void MusicMuted(bool muted);
  bool MusicMuted() const { return musicMuted_; }
  void SoundMuted(bool muted);
  bool SoundMuted() const { return soundMuted_; }

  // The app going to the background and coming back.
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

  // Starts the plays whose delay has run out.
  void Update(float unscaledDt);

  // The music that is playing (or muted), empty when none.
  const std::string& CurrentMusic() const { return music_; }
  int PendingCount() const { return static_cast<int>(pending_.size()); }

  // Letters, digits, '_' and '-': an id never names a path outside the clip folder.
  static bool IsValidId(std::string_view id);

 protected:
  virtual void StartMusic(const Play& play, float effectiveVolume) = 0;
  virtual void SetMusicVolume(float effectiveVolume) = 0;
  virtual void HaltMusic() = 0;
  virtual void StartSound(const Play& play) = 0;
  virtual void PauseOutput(bool paused) = 0;

 private:
  struct Pending {
    Play play;
    double left;
  };
  void Start(const Play& play);
  float MusicVolumeNow() const { return musicMuted_ ? 0.0f : musicVolume_; }

  std::vector<Pending> pending_;
  std::string music_;
  float musicVolume_ = 1.0f;
  std::string buttonSound_;
  bool musicMuted_ = false;
  bool soundMuted_ = false;
  bool paused_ = false;
};

// The game's player; a silent one until the app installs another.
AudioPlayer& Player();
// Installs `player` (nullptr: a silent one) and answers the previous one.
std::unique_ptr<AudioPlayer> SetPlayer(std::unique_ptr<AudioPlayer> player);

}  // namespace audio
