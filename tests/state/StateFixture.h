// Each test gets a fresh record over an in-memory save, a fixed clock and fixed seeds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "game/state/MyGameInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/store/SaveFile.h"

class StateTest : public ::testing::Test {
 protected:
  static inline const std::filesystem::path kFullTables =
      std::filesystem::path(RG_FIXTURES_DIR) / "tables" / "full";

  void SetUp() override {
    store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
    platform::Clock::Set(Day(23, 10));
    seed_ = 1;
    platform::Random::SetFreshSeedSource([this] { return seed_++; });
    ConfigTables::SetDefaultDirectory(kFullTables);
    MyGameInfo::Depose();
  }
  void TearDown() override {
    MyGameInfo::Depose();
    MyGameInfo::SetLevelStyle(nullptr);
    ConfigTables::SetDefaultDirectory(std::filesystem::path("assets") / "Tables");
    platform::Random::SetFreshSeedSource(nullptr);
    platform::Clock::UseSystem();
    store::SaveFile::SetDefault(nullptr);
  }

  static platform::DateTime Day(int day, int hour = 12) {
    return platform::DateTime::FromCivil(2026, 12, day, hour, 0, 0);
  }
  static MyGameInfo& Info() { return MyGameInfo::Instance(); }
  static store::Preferences& Prefs() { return store::SaveFile::Default().Prefs(); }
  static store::ObjectStore& Objects() { return store::SaveFile::Default().Objects(); }

  // A new start of the app at that moment: the record is made again and initialised.
  static MyGameInfo& StartAt(platform::DateTime now) {
    platform::Clock::Set(now);
    MyGameInfo::Depose();
    MyGameInfo& info = MyGameInfo::Instance();
    info.OnInit();
    return info;
  }

  uint64_t seed_ = 1;
};
