/*
 * Loads the three config sheets from one directory and checks that the needed rows exist before
 * marking them loaded. LoadAll fills the loader that the getters read from, so it has to come
 * first.
 */
#include "game/state/ConfigTables.h"

#include <string>

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// already read or replace the path.
std::filesystem::path& DirectorySlot() {
  static std::filesystem::path directory = std::filesystem::path("assets") / "Tables";
  return directory;
}

// Throws at the first gap from 1 to last; rows beyond last are not looked at. With last 14 and no
// row 9, the text for "challenge" reads "challenge 9 is missing (1 to 14 are needed)".
template <typename Row>
void RequireKeys(const tables::DataTableLoader& loader, int last, const char* what) {
  for (int key = 1; key <= last; ++key) {
    if (loader.GetData<Row>(key) == nullptr) {
      throw tables::TableError(loader.FileOf<Row>(), 0, Row::kKeyColumn,
                               std::string(what) + " " + std::to_string(key) +
                                   " is missing (1 to " + std::to_string(last) + " are needed)");
    }
  }
}

}  // namespace

ConfigTables::ConfigTables(std::filesystem::path directory) : loader_(std::move(directory)) {}

void ConfigTables::LoadAll(int maxLevel) {
  // Cleared first and set only at the end, so a load that throws midway leaves the tables marked
  // as not loaded.
  loaded_ = false;
  loader_.Load<CorvaneConfig_LevelsConfig_Sheet>();
  loader_.Load<CorvaneConfig_ChallengeLevelsConfig_Sheet>();
  loader_.Load<CorvaneConfig_HongBaoConfig_Sheet>();
  RequireKeys<LevelsConfig>(loader_, maxLevel, "level");
  RequireKeys<ChallengeLevelsConfig>(loader_, kChallengeCount, "challenge");
  RequireKeys<HongBaoConfig>(loader_, kGradeCount, "grade");
  loaded_ = true;
}

// Gives null for a level without a row, so callers asking beyond the checked range must test the
// result.
const LevelsConfig* ConfigTables::GetLevelConfig(int level) const {
  return loader_.GetData<LevelsConfig>(level);
}
const ChallengeLevelsConfig* ConfigTables::GetChallengeLevelsConfig(int level) const {
  return loader_.GetData<ChallengeLevelsConfig>(level);
}
const HongBaoConfig* ConfigTables::GetGradeConfigConfig(int grade) const {
  return loader_.GetData<HongBaoConfig>(grade);
}

const CorvaneConfig_LevelsConfig_Sheet* ConfigTables::Levels() const {
  return loader_.GetSheet<CorvaneConfig_LevelsConfig_Sheet>();
}
const CorvaneConfig_ChallengeLevelsConfig_Sheet* ConfigTables::ChallengeLevels() const {
  return loader_.GetSheet<CorvaneConfig_ChallengeLevelsConfig_Sheet>();
}
const CorvaneConfig_HongBaoConfig_Sheet* ConfigTables::Grades() const {
  return loader_.GetSheet<CorvaneConfig_HongBaoConfig_Sheet>();
}

std::filesystem::path ConfigTables::DefaultDirectory() {
  return DirectorySlot();
}
// Affects later DefaultDirectory calls only; a ConfigTables already built keeps the path it was
// given.
void ConfigTables::SetDefaultDirectory(std::filesystem::path directory) {
  DirectorySlot() = std::move(directory);
}
