// ConfigTables: the game's three config sheets, loaded once at start from the tables folder
// (assets/Tables by default; the app points it at its assets root) and looked up by key.
// Besides row checks, a load insists on the rows the game looks up without checking:
// levels 1..maxLevel, challenges 1..14 and grades 1..8. Errors are tables::TableError.
#pragma once

#include <filesystem>

#include "game/state/ChallengeLevelsConfig.h"
#include "game/state/HongBaoConfig.h"
#include "game/state/LevelsConfig.h"
#include "platform/tables/DataTableLoader.h"

class ConfigTables {
 public:
  static constexpr int kChallengeCount = 14;
  static constexpr int kGradeCount = 8;

  explicit ConfigTables(std::filesystem::path directory = DefaultDirectory());

  // Loads all three sheets; throws tables::TableError, keeping nothing of a failed sheet.
  void LoadAll(int maxLevel);
  bool Loaded() const { return loaded_; }

  const LevelsConfig* GetLevelConfig(int level) const;
  const ChallengeLevelsConfig* GetChallengeLevelsConfig(int level) const;
  const HongBaoConfig* GetGradeConfigConfig(int grade) const;

  const CorvaneConfig_LevelsConfig_Sheet* Levels() const;
  const CorvaneConfig_ChallengeLevelsConfig_Sheet* ChallengeLevels() const;
  const CorvaneConfig_HongBaoConfig_Sheet* Grades() const;

  const std::filesystem::path& Directory() const { return loader_.Directory(); }

  static std::filesystem::path DefaultDirectory();
  static void SetDefaultDirectory(std::filesystem::path directory);

 private:
  tables::DataTableLoader loader_;
  bool loaded_ = false;
};
