/*
 * Checks the message a player sees when progress cannot be stored. SaveNotice watches a save file,
 * and failed writes or an unusable file make it put a toast on the root, limited by the clock. The
 * tests cause real failures with a disk quota and a foreign database, and move both the clock and
 * the UI time by hand.
 */
#include "game/ui/SaveNotice.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/testing/Tap.h"
#include "tests/store/QuotaVfs.h"
#include "tests/store/RawSql.h"
#include "tests/store/TempDir.h"
#include "tests/ui/UiFixture.h"

using platform::Clock;
using platform::DateTime;
using platform::TimeSpan;

namespace {

class SaveNoticeTest : public UiTest {
 protected:
  // A fixed clock makes the one-minute limit exact.
  void SetUp() override {
    UiTest::SetUp();
    Clock::Set(DateTime::FromCivil(2026, 12, 25, 12, 0, 0));
  }
  void TearDown() override {
    // Watching ends before the default save is taken away, so the notice is not left attached to a
    // save that is going.
    SaveNotice::Instance().Unwatch();
    store::SaveFile::SetDefault(nullptr);
    Clock::UseSystem();
    UiTest::TearDown();
  }
  // Gives an empty string when no toast is up, so callers can compare text without a null check.
  static std::string Shown() {
    uikit::Component* toast = SaveNotice::Toast();
    return toast != nullptr ? toast->GetChildAs<uikit::TextField>("txtNotice")->Text() : "";
  }
  testing_support::TempDir dir_;
};

TEST_F(SaveNoticeTest, AFullDiskIsToldAtMostOnceAMinute) {
  testing_support::QuotaVfs volume(1 << 30);
  store::SaveFile& save = store::SaveFile::OpenDefault(dir_.Path());
  SaveNotice::Instance().Watch(save);
  ASSERT_TRUE(save.Prefs().SetInt("currLevel", 3));
  EXPECT_EQ(SaveNotice::Toast(), nullptr);

  // The first write went through under a limit of 1 GiB. Setting the quota to what is already used
  // leaves no room to grow, so the 20000-character values fail.
  volume.SetQuota(volume.Used());
  platform::LogCapture log;
  const auto failSomeSets = [&] {
    for (int i = 0; i < 5; ++i)
      EXPECT_FALSE(save.Prefs().SetString("k" + std::to_string(i), std::string(20000, 'x')));
  };
  failSomeSets();
  EXPECT_EQ(Shown(), "存储空间不足，进度未保存");
  EXPECT_FALSE(SaveNotice::Toast()->Touchable()) << "taps go on to the screen";
  // The new component lands above the toast, and the toast moves back to the last child index as
  // time advances.
  root().AddChild(std::make_unique<uikit::Component>());  // a window opening above it
  uikit::testing::Advance(0.1f);
  EXPECT_EQ(root().GetChildAt(root().NumChildren() - 1), SaveNotice::Toast()) << "kept on top";
  uikit::testing::Advance(SaveNotice::kShowSeconds);
  EXPECT_EQ(SaveNotice::Toast(), nullptr) << "gone after a moment";

  // First 59 seconds, still inside the minute, then 2 more to make 61, which is past it.
  Clock::Advance(TimeSpan::FromSeconds(59));
  failSomeSets();
  EXPECT_EQ(SaveNotice::Toast(), nullptr) << "not again within the minute";
  Clock::Advance(TimeSpan::FromSeconds(2));
  failSomeSets();
  EXPECT_EQ(Shown(), "存储空间不足，进度未保存");
  // The capture spans three rounds of five failed writes, and those fifteen failures may leave
  // just two lines in the log.
  int told = 0;
  for (const auto& line : log.Entries())
    told += line.text.find("存储空间不足") != std::string::npos ? 1 : 0;
  EXPECT_EQ(told, 2);
}

TEST_F(SaveNoticeTest, ASaveOfAnotherVersionIsToldAtOnce) {
  // The tables are made before the save is opened, so it meets a layout that is not its own. The
  // notice then appears from Watch itself, with no write attempted.
  testing_support::RawExec(dir_.Path() / store::SaveFile::kFileName,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
                           " value, changed NOT NULL);"
                           "CREATE TABLE objects(key TEXT PRIMARY KEY NOT NULL, value)");
  SaveNotice::Instance().Watch(store::SaveFile::OpenDefault(dir_.Path()));
  EXPECT_EQ(Shown(), "存档来自其他版本，进度未保存");
}

}  // namespace
