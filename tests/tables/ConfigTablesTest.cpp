/*
 * Checks that the game's tables load together, answer by key and refuse bad rows with the exact
 * cell at fault. The good case reads the fixture tables in place, while the bad cases each damage
 * one sheet in a private copy and expect LoadAll to throw a TableError naming file, row and
 * column. The last test leaves the fixtures aside and checks the grades sheet in the assets
 * directory, because its cent values must survive single-precision arithmetic.
 */
#include "game/state/ConfigTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/store/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kFull = fs::path(RG_FIXTURES_DIR) / "tables" / "full";

json ReadJson(const fs::path& file) {
  return json::parse(std::ifstream(file));
}

// A copy of the full fixture tables whose sheets a test may then edit.
class TablesCopy {
 public:
  // Each file is copied into the flat temporary directory, so an edit never reaches the fixtures
  // that other tests read.
  TablesCopy() {
    for (const auto& entry : fs::directory_iterator(kFull))
      fs::copy_file(entry.path(), dir_.Path() / entry.path().filename());
  }
  json Sheet(const char* name) const { return ReadJson(File(name)); }
  // The temporary stream is closed at the end of this statement, so the sheet is fully on disk
  // before a loader opens it.
  void Write(const char* name, const json& rows) const { std::ofstream(File(name)) << rows.dump(); }
  fs::path File(const char* name) const { return dir_.Path() / (std::string(name) + ".json"); }
  const fs::path& Dir() const { return dir_.Path(); }

 private:
  testing_support::TempDir dir_;
};

}  // namespace

TEST(ConfigTables, TheFullTablesLoadAndAnswerByKey) {
  ConfigTables config(kFull);
  ASSERT_NO_THROW(config.LoadAll(54));
  EXPECT_TRUE(config.Loaded());
  EXPECT_EQ(config.Levels()->GetDataCount(), 54);
  EXPECT_EQ(config.ChallengeLevels()->GetDataCount(), 14);
  EXPECT_EQ(config.Grades()->GetDataCount(), 8);

  const LevelsConfig* tutorial = config.GetLevelConfig(1);
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->level, 1);
  EXPECT_EQ(tutorial->ropeNumber, 2);
  EXPECT_EQ(tutorial->levelConfig.size(), 2u);
  // The addresses are compared, not the contents: lookup by key and lookup by index must lead to
  // the same stored row.
  EXPECT_EQ(&config.Levels()->GetData(0), tutorial);
  EXPECT_EQ(config.GetLevelConfig(55), nullptr);
  EXPECT_EQ(config.GetLevelConfig(0), nullptr);

  const ChallengeLevelsConfig* timed = config.GetChallengeLevelsConfig(2);
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->challengeType, 0);
  EXPECT_EQ(timed->time, 70.0f);
  EXPECT_EQ(config.GetChallengeLevelsConfig(15), nullptr);
  EXPECT_EQ(config.GetGradeConfigConfig(8)->id, 8);
  EXPECT_EQ(config.GetGradeConfigConfig(9), nullptr);
}

TEST(ConfigTables, BadGameDataIsRefusedWithItsCell) {
  // Rows are counted from 1, so an edit of rows[6] is reported as row 7. Row 0 means that no
  // single row is to blame, as when a level is missing, and an empty column means that the whole
  // file failed.
  struct Case {
    const char* name;
    const char* sheet;
    void (*edit)(json& rows);
    int row;
    const char* column;
    const char* problem;
  };
  const Case cases[] = {
      {"fewer rope shapes than ropes", "CorvaneConfig_LevelsConfig_Sheet",
       [](json& rows) {
         // The row keeps its rope count of 3 and now lists two shapes, so the two columns
         // disagree.
         rows[6]["levelConfig"] = json::array({1, 2});
       },
       7, "levelConfig", "lists 2 rope shapes for 3 ropes"},
      {"no ropes", "CorvaneConfig_ChallengeLevelsConfig_Sheet",
       [](json& rows) { rows[0]["ropeNumber"] = 0; }, 1, "ropeNumber", "2 to 4 ropes, not 0"},
      {"one rope", "CorvaneConfig_LevelsConfig_Sheet",
       [](json& rows) { rows[3]["ropeNumber"] = 1; }, 4, "ropeNumber", "2 to 4 ropes, not 1"},
      {"more ropes than the board has", "CorvaneConfig_LevelsConfig_Sheet",
       [](json& rows) {
         // The shape list grows to five along with the rope count; otherwise the mismatch between
         // them could be reported instead of the limit of 4.
         rows[20]["ropeNumber"] = 5;
         rows[20]["levelConfig"] = json::array({1, 2, 3, 4, 5});
       },
       21, "ropeNumber", "2 to 4 ropes, not 5"},
      {"two rows for one level", "CorvaneConfig_LevelsConfig_Sheet",
       [](json& rows) { rows[9]["level"] = 3; }, 10, "level", "key 3 repeats row 3"},
      {"a level missing", "CorvaneConfig_LevelsConfig_Sheet", [](json& rows) { rows.erase(16); }, 0,
       "level", "level 17 is missing"},
      {"a challenge missing", "CorvaneConfig_ChallengeLevelsConfig_Sheet",
       [](json& rows) { rows.erase(13); }, 0, "level", "challenge 14 is missing"},
      {"a grade missing", "CorvaneConfig_HongBaoConfig_Sheet", [](json& rows) { rows.erase(0); }, 0,
       "id", "grade 1 is missing"},
      {"reversed grade range", "CorvaneConfig_HongBaoConfig_Sheet",
       [](json& rows) { rows[2]["min"] = 0.5; }, 3, "min", "above max"},
      {"negative envelope", "CorvaneConfig_HongBaoConfig_Sheet",
       [](json& rows) {
         // Max is set as well so that min stays below it, and the refusal can come from the sign
         // and not from a reversed range.
         rows[4]["min"] = -0.01;
         rows[4]["max"] = 0.01;
       },
       5, "min", "negative"},
      {"time as text", "CorvaneConfig_ChallengeLevelsConfig_Sheet",
       [](json& rows) { rows[1]["time"] = "70"; }, 2, "time", "expected a number"},
      {"sheet file missing", "CorvaneConfig_ChallengeLevelsConfig_Sheet", nullptr, 0, "",
       "cannot open"},
  };
  for (const Case& k : cases) {
    TablesCopy tables;
    // A null edit stands for deleting the sheet file instead of changing its rows.
    if (k.edit != nullptr) {
      json rows = tables.Sheet(k.sheet);
      k.edit(rows);
      tables.Write(k.sheet, rows);
    } else {
      fs::remove(tables.File(k.sheet));
    }
    ConfigTables config(tables.Dir());
    try {
      config.LoadAll(54);
      ADD_FAILURE() << k.name << ": loaded";
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.File(), tables.File(k.sheet).string()) << k.name;
      EXPECT_EQ(e.Row(), k.row) << k.name;
      EXPECT_EQ(e.Column(), k.column) << k.name;
      EXPECT_NE(std::string(e.what()).find(k.problem), std::string::npos)
          << k.name << ": " << e.what();
    }
    // A refused load must not leave the tables marked as loaded, whichever sheet failed.
    EXPECT_FALSE(config.Loaded()) << k.name;
  }
}

TEST(ConfigTables, TheAuthoredGradesAreWholeCentsThatShrinkTowardsTheTarget) {
  // The sheet is loaded alone through a plain DataTableLoader, so the checks below don't depend on
  // the other tables or on LoadAll.
  tables::DataTableLoader loader(fs::path(RG_ASSETS_DIR) / "Tables");
  const auto& grades = loader.Load<CorvaneConfig_HongBaoConfig_Sheet>();
  ASSERT_EQ(grades.GetDataCount(), 8);
  // Starts far above any envelope so that the first grade passes the comparison with its
  // predecessor.
  float previousMax = 1e9f;
  for (int i = 0; i < grades.GetDataCount(); ++i) {
    const HongBaoConfig& g = grades.GetData(i);
    SCOPED_TRACE("grade " + std::to_string(g.id));
    EXPECT_EQ(g.id, i + 1);
    EXPECT_GE(g.min, 0.01f) << "an envelope of 0 would empty the dividend figures";
    EXPECT_LE(g.min, g.max);
    EXPECT_LE(g.max, previousMax) << "envelopes must not grow as the balance grows";
    previousMax = g.max;
    // The draw truncates min * 100 and max * 100 in single precision: authored cents must
    // survive that, or a grade would pay a cent outside its range.
    EXPECT_EQ(static_cast<int>(g.min * 100.0f), std::lround(g.min * 100.0));
    // The 1 is added before the cast, so the sum is rounded in single precision too. A max of 0.05
    // must give 6 on both sides; a product that fell just under 5 could be cut to 5 on the left.
    EXPECT_EQ(static_cast<int>(g.max * 100.0f + 1.0f), std::lround(g.max * 100.0) + 1);
  }
}
