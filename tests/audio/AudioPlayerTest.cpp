/*
 * Exercises the silent player by feeding it time by hand and reading back what it recorded. Update
 * runs the delays down, Played and Count show plays that have begun, and PendingCount shows those
 * still waiting. Music is read through CurrentMusic and MusicVolumeOut. The last test swaps the
 * process-wide player and puts the previous one back when it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioPlayer.h"
#include "platform/audio/SilentPlayer.h"
#include "platform/base/Log.h"

namespace {

using audio::ClipKind;
using audio::SilentPlayer;

TEST(SilentPlayerTest, RecordsPlaysWithVolumeAndDelayOnceTheDelayRunsOut) {
  SilentPlayer p;
  p.PlaySound("wanc");
  p.PlaySound("hongbao", 0.5f, 1.0f);
  p.PlaySound("wancall", 3.0f, 0.25f);  // volume clamps to 1
  ASSERT_EQ(p.Played().size(), 1u);
  EXPECT_EQ(p.Played()[0].id, "wanc");
  EXPECT_EQ(p.Played()[0].volume, 1.0f);
  EXPECT_EQ(p.PendingCount(), 2);

  // After 0.2 s the 0.25 s delay is still running; the next 0.1 s makes 0.3 s and starts wancall,
  // while hongbao waits for its full second.
  p.Update(0.2f);
  EXPECT_EQ(p.Played().size(), 1u);
  p.Update(0.1f);
  ASSERT_EQ(p.Played().size(), 2u);
  EXPECT_EQ(p.Played()[1].id, "wancall");
  EXPECT_EQ(p.Played()[1].volume, 1.0f);
  // Sixty steps add about a second to the 0.3 s already gone, so the 1 s delay ends with room for
  // float rounding.
  for (int i = 0; i < 60; ++i)
    p.Update(1.0f / 60.0f);
  ASSERT_EQ(p.Played().size(), 3u);
  const audio::Play& hb = p.Played()[2];
  EXPECT_EQ(hb.id, "hongbao");
  EXPECT_EQ(hb.kind, ClipKind::Sound);
  EXPECT_EQ(hb.volume, 0.5f);
  EXPECT_EQ(hb.delay, 1.0f);
  EXPECT_EQ(p.PendingCount(), 0);
}

TEST(SilentPlayerTest, MusicIsOneClipAtATime) {
  SilentPlayer p;
  p.PlayMusic("bg");
  EXPECT_EQ(p.CurrentMusic(), "bg");
  EXPECT_EQ(p.MusicVolumeOut(), 1.0f);

  // Not from the start: the playing clip carries on and takes the new volume.
  p.PlayMusic("bg", 0.4f, 0.0f, false);
  EXPECT_EQ(p.Count("bg"), 1);
  EXPECT_FLOAT_EQ(p.MusicVolumeOut(), 0.4f);
  p.PlayMusic("bg");
  EXPECT_EQ(p.Count("bg"), 2);

  // A delayed request keeps the old music until it starts; a newer one replaces it.
  p.PlayMusic("xuanz", 1.0f, 2.0f);
  p.Update(1.0f);
  EXPECT_EQ(p.CurrentMusic(), "bg");
  p.PlayMusic("wanc");
  p.Update(5.0f);
  EXPECT_EQ(p.CurrentMusic(), "wanc");
  EXPECT_EQ(p.Count("xuanz"), 0);

  p.PlayMusic("bg", 1.0f, 1.0f);
  // Stopping also cancels the waiting request: bg keeps its two earlier plays even after five more
  // seconds.
  p.StopMusic();
  p.Update(5.0f);
  EXPECT_EQ(p.CurrentMusic(), "");
  EXPECT_EQ(p.MusicVolumeOut(), 0.0f);
  EXPECT_EQ(p.Count("bg"), 2);
}

TEST(SilentPlayerTest, MuteFlags) {
  SilentPlayer p;
  p.SoundMuted(true);
  p.PlaySound("wanc");
  p.PlaySound("wanc", 1.0f, 0.5f);
  // Runs past the 0.5 s delay with the mute still on, so neither the immediate nor the delayed
  // play is recorded.
  p.Update(1.0f);
  EXPECT_EQ(p.Count("wanc"), 0);
  p.SoundMuted(false);
  p.PlaySound("wanc");
  EXPECT_EQ(p.Count("wanc"), 1);

  p.PlayMusic("bg", 0.8f);
  // Muted music stays the current clip and only its output drops to 0, so unmuting brings back the
  // latest requested volume, 0.6 and not 0.8.
  p.MusicMuted(true);
  EXPECT_EQ(p.MusicVolumeOut(), 0.0f);
  EXPECT_EQ(p.CurrentMusic(), "bg");
  p.PlayMusic("bg", 0.6f, 0.0f, false);  // a volume change while muted stays silent
  EXPECT_EQ(p.MusicVolumeOut(), 0.0f);
  p.MusicMuted(false);
  EXPECT_FLOAT_EQ(p.MusicVolumeOut(), 0.6f);
  EXPECT_TRUE(p.MusicMuted() == false && p.SoundMuted() == false);
}

TEST(SilentPlayerTest, ButtonSound) {
  SilentPlayer p;
  p.PlayButtonSound();
  EXPECT_TRUE(p.Played().empty());
  p.SetButtonSound("click");
  EXPECT_EQ(p.ButtonSound(), "click");
  p.PlayButtonSound();
  p.PlayButtonSound();
  EXPECT_EQ(p.Count("click"), 2);
  p.SetButtonSound("");
  p.PlayButtonSound();
  EXPECT_EQ(p.Count("click"), 2);
}

TEST(SilentPlayerTest, IdsThatCouldNameOtherFilesAreRefusedWithALogLine) {
  platform::LogCapture log;
  SilentPlayer p;
  for (const char* id : {"", "../bg", "Audio/bg", "bg.wav", "C:\\x", "bg\n"}) {
    p.PlaySound(id);
    p.PlayMusic(id);
  }
  p.SetButtonSound("../click");
  EXPECT_TRUE(p.Played().empty());
  EXPECT_EQ(p.ButtonSound(), "");
  // Six ids refused by both PlaySound and PlayMusic give 12 lines, and the refused button sound
  // makes 13.
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 13);
  EXPECT_TRUE(audio::AudioPlayer::IsValidId("effect_shengli-2"));
}

TEST(SilentPlayerTest, PauseHoldsDelayedPlays) {
  SilentPlayer p;
  p.PlaySound("wanc", 1.0f, 0.5f);
  p.Pause();
  EXPECT_TRUE(p.OutputPaused());
  // Time passed while paused does not count towards the delay; the play still needs its 0.5 s
  // after Resume.
  p.Update(2.0f);
  EXPECT_EQ(p.Count("wanc"), 0);
  p.Resume();
  EXPECT_FALSE(p.OutputPaused());
  p.Update(0.5f);
  EXPECT_EQ(p.Count("wanc"), 1);
}

TEST(AudioPlayerTest, GlobalPlayerIsSilentUntilReplaced) {
  auto mine = std::make_unique<SilentPlayer>();
  SilentPlayer* raw = mine.get();
  auto previous = audio::SetPlayer(std::move(mine));
  audio::Player().PlayMusic("bg");
  EXPECT_EQ(raw->Count("bg"), 1);
  auto back = audio::SetPlayer(nullptr);
  // SetPlayer hands ownership of the replaced player to the caller, so raw stays valid as long as
  // back lives.
  EXPECT_EQ(back.get(), raw);
  EXPECT_NE(dynamic_cast<SilentPlayer*>(&audio::Player()), nullptr);
  audio::Player().PlaySound("wanc");  // still works
  audio::SetPlayer(std::move(previous));
}

}  // namespace
