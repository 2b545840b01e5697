/*
 * Checks the generated WAV clips as plain data, then plays them through the mixer-backed player.
 * The fixture opens a player on the clip folder for each test and captures the log, where clips
 * that are missing or do not load show up as warnings. A second player cannot open while one is
 * alive, so a test has to release the first before opening another. The last test names an audio
 * driver that does not exist and expects the silent player instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/MixerPlayer.h"
#include "platform/audio/SilentPlayer.h"
#include "platform/base/Log.h"

namespace {

namespace fs = std::filesystem;
using audio::ClipKind;
using platform::LogLevel;

const fs::path kClips = RG_AUDIO_CLIP_DIR;
const char* const kIds[] = {"bg", "click", "xuanz", "wanc", "wancall", "hongbao"};

struct Wav {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// Takes the fields from fixed offsets and treats everything from byte 44 on as samples, so it
// suits only files with a plain 44-byte header. A missing, short or non-WAVE file gives zero
// channels, which the channel check in the clip test catches.
Wav ReadWav(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return w;
  // Joins two bytes, low one first: 0x22 then 0x56 gives 0x5622, or 22050. The unsigned casts keep
  // bytes above 0x7F from being sign-extended.
  auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                            static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  w.channels = u16(22);
  w.rate = u16(24) | u16(26) << 16;
  w.bits = u16(34);
  const std::size_t data = 44;
  // The bound on i + 1 leaves out a trailing odd byte instead of reading past the end.
  for (std::size_t i = data; i + 1 < bytes.size(); i += 2) {
    w.samples.push_back(static_cast<std::int16_t>(u16(i)));
  }
  return w;
}

TEST(GeneratedClipsTest, EveryClipIsAudibleMonoPcmAndTheTuneLoopsWithoutASeam) {
  for (const char* id : kIds) {
    SCOPED_TRACE(id);
    const Wav w = ReadWav(kClips / (std::string(id) + ".wav"));
    ASSERT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    ASSERT_FALSE(w.samples.empty());
    int peak = 0;
    for (auto s : w.samples)
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "too quiet";
    // 32767 is the largest 16-bit sample, so a peak that reaches it counts as clipped.
    EXPECT_LT(peak, 32767) << "clipped";
  }
  const Wav bg = ReadWav(kClips / "bg.wav");
  // With one channel, samples divided by rate is the length in seconds; 8 to 16 s at 22050 Hz is
  // 176400 to 352800 samples.
  const double seconds = static_cast<double>(bg.samples.size()) / bg.rate;
  EXPECT_GE(seconds, 8.0);
  EXPECT_LE(seconds, 16.0);
  // Looping jumps from the last sample to the first: no bigger a step than inside the tune.
  int steepest = 0;
  for (std::size_t i = 1; i < bg.samples.size(); ++i) {
    steepest = std::max(steepest, std::abs(bg.samples[i] - bg.samples[i - 1]));
  }
  EXPECT_LE(std::abs(bg.samples.front() - bg.samples.back()), steepest);
  const Wav click = ReadWav(kClips / "click.wav");
  // 22050 / 5 is 4410 samples, a fifth of a second.
  EXPECT_LT(click.samples.size(), 22050u / 5) << "a click is short";
}

class MixerPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player = audio::MixerPlayer::Open({kClips});
    ASSERT_NE(player, nullptr) << "the dummy audio driver should open";
  }
  // Declared before the player so that it is destroyed after it and captures the player's whole
  // life.
  platform::LogCapture log;
  std::unique_ptr<audio::MixerPlayer> player;
};

TEST_F(MixerPlayerTest, OpensUnderTheDummyDriverAndPlaysTheGeneratedClips) {
  for (const char* id : kIds)
    EXPECT_TRUE(player->Preload(ClipKind::Sound, id)) << id;
  EXPECT_TRUE(player->Preload(ClipKind::Music, "bg"));

  player->PlayMusic("bg");
  EXPECT_TRUE(player->IsMusicPlaying());
  player->PlaySound("wanc");
  player->PlaySound("wancall", 0.5f);
  EXPECT_GE(player->SoundsPlaying(), 1);
  // More sounds than channels: the oldest give way.
  for (int i = 0; i < 40; ++i)
    player->PlaySound("click");
  EXPECT_LE(player->SoundsPlaying(), 16);

  player->MusicMuted(true);
  EXPECT_TRUE(player->IsMusicPlaying());  // silent, but keeps its place
  player->Pause();
  EXPECT_FALSE(player->IsMusicPlaying());
  player->Resume();
  EXPECT_TRUE(player->IsMusicPlaying());
  player->StopMusic();
  EXPECT_FALSE(player->IsMusicPlaying());

  // The fixture's player still holds the device, so this second open gives null, and the next
  // check shows that it logs no warning.
  EXPECT_EQ(audio::MixerPlayer::Open({kClips}), nullptr);  // the device has one owner
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(MixerPlayerTest, MissingOrBrokenClipIsOneLogLineNotACrash) {
  player->PlayMusic("bg");
  player->PlaySound("nosuchclip");
  player->PlaySound("nosuchclip");
  // Two requests for the same missing clip give a single warning, so a repeated sound does not
  // flood the log.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "nosuchclip"));
  player->PlayMusic("nosuchmusic");
  EXPECT_FALSE(player->IsMusicPlaying());  // the old music gave way
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "nosuchmusic"));
  // Releases the device first; with this player alive the Open below would return null.
  player.reset();

  const fs::path dir = fs::path(::testing::TempDir()) / "broken_clips";
  fs::create_directories(dir);
  std::ofstream(dir / "broken.wav") << "not a wave file";
  player = audio::MixerPlayer::Open({dir, kClips});
  ASSERT_NE(player, nullptr);
  // Drops the earlier warnings so that the count of 2 covers just the broken clip, once as a sound
  // and once as music.
  log.Clear();
  player->PlaySound("broken");
  player->PlayMusic("broken");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "does not load"));
  // Later folders still serve what the first lacks.
  EXPECT_TRUE(player->Preload(ClipKind::Sound, "wanc"));
  fs::remove_all(dir);
}

TEST(MixerFallbackTest, NoAudioDeviceRunsSilentWithALogLine) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  // Copies the value, since setenv may invalidate the pointer getenv returned; afterwards was is
  // only tested for null.
  const std::string saved = was ? was : "";
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  platform::LogCapture log;
  auto player = audio::OpenMixerOrSilent({kClips});
  ASSERT_NE(player, nullptr);
  EXPECT_NE(dynamic_cast<audio::SilentPlayer*>(player.get()), nullptr);
  EXPECT_TRUE(log.Contains("running silent"));
  player->PlayMusic("bg");  // and it still takes requests
  EXPECT_EQ(player->CurrentMusic(), "bg");
  // Puts the environment back, unsetting the variable if it was not set before, so later tests in
  // this process get their usual driver.
  if (was) {
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
