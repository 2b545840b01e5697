/*
 * Decides when a clip reaches the backend and how loud. A play request is checked and clamped,
 * then goes straight to Start or waits in pending_ until Update has counted its delay down. Start
 * applies the current-music rule and the mutes, then calls the backend's virtual methods. A
 * delayed sound therefore obeys the mute flag at the moment it falls due, not when it was
 * requested.
 */
#include "platform/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/SilentPlayer.h"
#include "platform/base/Log.h"

namespace audio {
namespace {

float Volume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
float Delay(float d) {
  return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

bool CheckId(std::string_view id) {
  if (AudioPlayer::IsValidId(id)) return true;
  platform::Log::Error("audio clip id refused: \"" + std::string(id) + "\"");
  return false;
}

// A function-local static is built on first use, so the order of static initialisation elsewhere
// does not matter.
std::unique_ptr<AudioPlayer>& Installed() {
  static std::unique_ptr<AudioPlayer> player;
  return player;
}

}  // namespace

bool AudioPlayer::IsValidId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

void AudioPlayer::PlayMusic(std::string_view id, float volume, float delay, bool fromStart) {
  if (!CheckId(id)) return;
  // One music at a time: a newer request replaces one still waiting.
  std::erase_if(pending_, [](const Pending& p) { return p.play.kind == ClipKind::Music; });
  Play play{ClipKind::Music, std::string(id), Volume(volume), Delay(delay), fromStart};
  if (const double wait = play.delay; wait > 0.0) {
    pending_.push_back({std::move(play), wait});
    return;
  }
  Start(play);
}

void AudioPlayer::StopMusic() {
  // Waiting music is cancelled even when none is playing, or it would start after the stop.
  std::erase_if(pending_, [](const Pending& p) { return p.play.kind == ClipKind::Music; });
  if (music_.empty()) return;
  music_.clear();
  HaltMusic();
}

void AudioPlayer::PlaySound(std::string_view id, float volume, float delay) {
  if (!CheckId(id)) return;
  Play play{ClipKind::Sound, std::string(id), Volume(volume), Delay(delay), true};
  if (const double wait = play.delay; wait > 0.0) {
    pending_.push_back({std::move(play), wait});
    return;
  }
  Start(play);
}

void AudioPlayer::SetButtonSound(std::string_view id) {
  // Empty skips the check because it means no sound; a refused id leaves the previous one in
  // place.
  if (!id.empty() && !CheckId(id)) return;
  buttonSound_ = std::string(id);
}

void AudioPlayer::PlayButtonSound() {
  if (!buttonSound_.empty()) PlaySound(buttonSound_);
}

void AudioPlayer::MusicMuted(bool muted) {
  musicMuted_ = muted;
  // With no music there is no level to change; the next StartMusic gets the muted level through
  // MusicVolumeNow.
  if (!music_.empty()) SetMusicVolume(MusicVolumeNow());
}

void AudioPlayer::SoundMuted(bool muted) {
  soundMuted_ = muted;
}

void AudioPlayer::Pause() {
  if (paused_) return;
  paused_ = true;
  PauseOutput(true);
}

void AudioPlayer::Resume() {
  if (!paused_) return;
  paused_ = false;
  PauseOutput(false);
}

void AudioPlayer::Update(float unscaledDt) {
  // Delays stand still while paused.
  if (paused_ || pending_.empty()) return;
  const double dt = std::isfinite(unscaledDt) && unscaledDt > 0.0f ? unscaledDt : 0.0;
  // Due plays leave pending_ before any of them starts, so Start never runs during the iteration.
  // With 0.5 s left and a frame of 0.6 s the clip starts now.
  std::vector<Play> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    it->left -= dt;
    if (it->left <= 0.0) {
      due.push_back(std::move(it->play));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Play& play : due)
    Start(play);
}

void AudioPlayer::Start(const Play& play) {
  if (play.kind == ClipKind::Sound) {
    if (!soundMuted_) StartSound(play);
    return;
  }
  if (!play.fromStart && play.id == music_) {
    musicVolume_ = play.volume;
    SetMusicVolume(MusicVolumeNow());
    return;
  }
  music_ = play.id;
  musicVolume_ = play.volume;
  StartMusic(play, MusicVolumeNow());
}

AudioPlayer& Player() {
  auto& player = Installed();
  if (!player) player = std::make_unique<SilentPlayer>();
  return *player;
}

std::unique_ptr<AudioPlayer> SetPlayer(std::unique_ptr<AudioPlayer> player) {
  // Music, waiting plays and mute flags belong to the old player and do not carry over to the new
  // one.
  auto previous = std::move(Installed());
  Installed() = player ? std::move(player) : std::make_unique<SilentPlayer>();
  return previous;
}

}  // namespace audio
