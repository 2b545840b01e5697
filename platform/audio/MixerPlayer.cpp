/*
 * Drives the SDL_mixer device for the base player. Open brings up the SDL audio subsystem, the Ogg
 * decoder and the device in that order, and only then builds an Impl, whose destructor undoes
 * those steps. Impl also finds clips by id and owns the loaded SDL_mixer pointers in two maps
 * until the player is destroyed. The music and sound paths both treat a null clip as silence.
 */
#include "platform/audio/MixerPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <system_error>
#include <unordered_map>

#include "platform/audio/SilentPlayer.h"
#include "platform/base/Log.h"

namespace audio {
namespace {

constexpr int kChannels = 16;

// SDL_mixer is one global device: only one player may own it.
bool g_open = false;

int MixVolume(float v) {
  return static_cast<int>(v * static_cast<float>(MIX_MAX_VOLUME) + 0.5f);
}

}  // namespace

// Must exist only while the device is open, because its destructor closes the device and clears
// g_open.
struct MixerPlayer::Impl {
  std::vector<std::filesystem::path> dirs;
  // A null entry remembers a clip that is missing or broken, so it is logged once.
  std::unordered_map<std::string, Mix_Music*> music;
  std::unordered_map<std::string, Mix_Chunk*> chunks;

  ~Impl() {
    // Playback stops before the clips are freed, so the mixer is not reading one as it goes; the
    // clips in turn are freed before the device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [id, m] : music) {
      if (m) Mix_FreeMusic(m);
    }
    for (auto& [id, c] : chunks) {
      if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
  }

  std::filesystem::path Find(const std::string& id) const {
    // Folders are the outer loop, so an .ogg in the first folder beats a .wav in the second;
    // within one folder .wav wins.
    for (const auto& dir : dirs) {
      for (const char* ext : {".wav", ".ogg"}) {
        std::filesystem::path p = dir / (id + ext);
        // With an error code, a folder that can't be read counts as not holding the clip instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
      }
    }
    return {};
  }

  template <typename T, typename Load>
  T* Get(std::unordered_map<std::string, T*>& cache, const std::string& id, Load load) {
    if (const auto it = cache.find(id); it != cache.end()) return it->second;
    T* clip = nullptr;
    const auto path = Find(id);
    if (path.empty()) {
      platform::Log::Warning("audio clip not found: " + id);
    } else if (clip = load(path.string().c_str()); clip == nullptr) {
      platform::Log::Warning("audio clip " + path.string() + " does not load: " + Mix_GetError());
    }
    // Failures are cached as well, so a file added later is not noticed by this player.
    cache.emplace(id, clip);
    return clip;
  }

  Mix_Music* Music(const std::string& id) {
    return Get(music, id, [](const char* p) { return Mix_LoadMUS(p); });
  }
  Mix_Chunk* Chunk(const std::string& id) {
    // Despite its name, Mix_LoadWAV reads Ogg files too.
    return Get(chunks, id, [](const char* p) { return Mix_LoadWAV(p); });
  }
};

std::unique_ptr<MixerPlayer> MixerPlayer::Open(std::vector<std::filesystem::path> clipDirs) {
  if (g_open) {
    platform::Log::Error("audio device is already open");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    platform::Log::Warning(std::string("no audio device: ") + SDL_GetError());
    return nullptr;
  }
  // Not fatal: .wav clips can still play without the Ogg decoder.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    platform::Log::Warning(std::string("Ogg clips unavailable: ") + Mix_GetError());
  }
  // Stereo at 44.1 kHz; a buffer of 1024 sample frames is about 23 ms of sound.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    platform::Log::Warning(std::string("no audio device: ") + Mix_GetError());
    // Undone by hand, as there is no Impl yet to do it.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // StartSound scans channels 0 to kChannels - 1, so the mixer must have that many.
  Mix_AllocateChannels(kChannels);
  g_open = true;
  auto impl = std::make_unique<Impl>();
  impl->dirs = std::move(clipDirs);
  // The constructor is private, so make_unique can't call it.
  return std::unique_ptr<MixerPlayer>(new MixerPlayer(std::move(impl)));
}

MixerPlayer::MixerPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MixerPlayer::~MixerPlayer() = default;

bool MixerPlayer::IsMusicPlaying() const {
  // SDL_mixer still reports paused music as playing, hence the second test. Muted music counts as
  // playing: it runs at volume 0.
  return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

int MixerPlayer::SoundsPlaying() const {
  return Mix_Playing(-1);
}

bool MixerPlayer::Preload(ClipKind kind, std::string_view id) {
  if (!IsValidId(id)) return false;
  const std::string key(id);
  return kind == ClipKind::Music ? impl_->Music(key) != nullptr : impl_->Chunk(key) != nullptr;
}

void MixerPlayer::StartMusic(const Play& play, float effectiveVolume) {
  // Loaded before the halt, so the old music covers the time the load takes.
  Mix_Music* m = impl_->Music(play.id);
  // The old music stops even when the new one is missing: it was asked to give way.
  Mix_HaltMusic();
  if (!m) return;
  Mix_VolumeMusic(MixVolume(effectiveVolume));
  // -1 loops without end.
  if (Mix_PlayMusic(m, -1) != 0) {
    platform::Log::Warning("music " + play.id + " does not play: " + Mix_GetError());
  }
}

void MixerPlayer::SetMusicVolume(float effectiveVolume) {
  Mix_VolumeMusic(MixVolume(effectiveVolume));
}

void MixerPlayer::HaltMusic() {
  Mix_HaltMusic();
}

void MixerPlayer::StartSound(const Play& play) {
  Mix_Chunk* chunk = impl_->Chunk(play.id);
  if (!chunk) return;
  int channel = -1;
  // A free channel is picked here rather than by Mix_PlayChannel, because its volume has to be set
  // before the sound starts.
  for (int i = 0; i < kChannels && channel < 0; ++i) {
    if (Mix_Playing(i) == 0) channel = i;
  }
  if (channel < 0) {
    // All channels are busy, so the sound that has played longest is cut off.
    channel = Mix_GroupOldest(-1);
    if (channel < 0) channel = 0;
    Mix_HaltChannel(channel);
  }
  // Volume first, so the sound never starts at the channel's previous level.
  Mix_Volume(channel, MixVolume(play.volume));
  if (Mix_PlayChannel(channel, chunk, 0) < 0) {
    platform::Log::Warning("sound " + play.id + " does not play: " + Mix_GetError());
  }
}

void MixerPlayer::PauseOutput(bool paused) {
  if (paused) {
    // Mix_Pause covers only the sound channels; music has its own call.
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

std::unique_ptr<AudioPlayer> OpenMixerOrSilent(std::vector<std::filesystem::path> clipDirs) {
  if (auto mixer = MixerPlayer::Open(std::move(clipDirs))) return mixer;
  platform::Log::Warning("audio: running silent");
  return std::make_unique<SilentPlayer>();
}

}  // namespace audio
