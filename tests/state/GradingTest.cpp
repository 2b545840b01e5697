/*
 * Checks how a balance selects a grade and how the grade's row sets the size of an envelope.
 * Writing Golds updates grade and, when that changes, gradeConfig, from which GetHongbao draws.
 * Several tests put a local row in gradeConfig to control the range, and the last one runs the
 * whole loop of balance, grade and envelope on the authored table.
 */
#include <cmath>
#include <set>

#include "platform/base/Log.h"
#include "tests/state/StateFixture.h"
#include "tests/store/TempDir.h"

TEST_F(StateTest, TheBalanceSortsIntoEightGrades) {
  struct Case {
    float gold;
    int grade;
  };
  // A bound belongs to the higher grade: 76.99 is still grade 1 and 77 is grade 2. Balances below
  // zero sort into grade 8.
  const Case cases[] = {{0.0f, 1},  {76.99f, 1}, {77.0f, 2}, {82.99f, 2}, {83.0f, 3},
                        {88.0f, 4}, {92.0f, 5},  {95.0f, 6}, {97.0f, 7},  {99.49f, 7},
                        {99.5f, 8}, {150.0f, 8}, {-1.0f, 8}, {-0.01f, 8}};
  MyGameInfo& info = Info();
  info.OnInit();
  for (const Case& k : cases) {
    info.Golds(k.gold);
    EXPECT_EQ(info.grade, k.grade) << k.gold;
    ASSERT_NE(info.gradeConfig, nullptr) << k.gold;
    EXPECT_EQ(info.gradeConfig->id, k.grade) << k.gold;
  }
}

TEST_F(StateTest, AnUnchangedGradeDoesNotLookItsRowUpAgain) {
  MyGameInfo& info = Info();
  info.OnInit();
  info.Golds(80.0f);
  EXPECT_EQ(info.grade, 2);
  const HongBaoConfig stand{2, 0.0f, 1.0f, 1.0f};
  // A row outside the table serves as a marker: any lookup for grade 2 would replace this pointer.
  info.gradeConfig = &stand;
  info.Golds(80.0f);
  info.Golds(81.0f);
  EXPECT_EQ(info.gradeConfig, &stand);
  info.Golds(90.0f);
  EXPECT_EQ(info.gradeConfig, info.GetGradeConfigConfig(4));
}

TEST_F(StateTest, EnvelopesAreWholeCentsFromMinToMax) {
  MyGameInfo& info = Info();
  const HongBaoConfig row{1, 0.0f, 0.37f, 0.30f};
  info.gradeConfig = &row;
  std::set<int> cents;
  for (int i = 0; i < 400; ++i) {
    const float e = info.GetHongbao();
    const int c = static_cast<int>(std::lround(e * 100.0f));
    ASSERT_FLOAT_EQ(e, static_cast<float>(c) / 100.0f);
    cents.insert(c);
  }
  EXPECT_EQ(*cents.begin(), 30);
  EXPECT_EQ(*cents.rbegin(), 37);
  // Both ends can be drawn, so 0.30 to 0.37 gives 37 - 30 + 1 = 8 amounts. Over 400 draws, missing
  // one is very unlikely.
  EXPECT_EQ(cents.size(), 8u);
}

TEST_F(StateTest, HalfEnvelopesRoundDownToCentsWithAOneCentFloor) {
  struct Case {
    float amount;
    float full;
    float half;
  };
  // Equal bounds take chance out of the draw. Half of 0.37 is 0.185, cut to 0.18; half of 0.01
  // would be cut to 0, so the floor lifts it to 0.01.
  const Case cases[] = {{0.30f, 0.30f, 0.15f},
                        {0.01f, 0.01f, 0.01f},
                        {0.37f, 0.37f, 0.18f},
                        {0.02f, 0.02f, 0.01f},
                        {5.55f, 5.55f, 2.77f}};
  MyGameInfo& info = Info();
  for (const Case& k : cases) {
    const HongBaoConfig row{1, 0.0f, k.amount, k.amount};
    info.gradeConfig = &row;
    EXPECT_FLOAT_EQ(info.GetHongbao(), k.full) << k.amount;
    EXPECT_FLOAT_EQ(info.GetHongbaoHalf(), k.half) << k.amount;
  }
}

TEST_F(StateTest, AnEnvelopeWithoutAGradeIsEmptyAndLogged) {
  platform::LogCapture log;
  EXPECT_EQ(Info().GetHongbao(), 0.0f);
  // The one-cent floor applies even to an envelope of 0.
  EXPECT_EQ(Info().GetHongbaoHalf(), 0.01f);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "红包档位"));
}

TEST_F(StateTest, EachEnvelopeUsesAFreshGenerator) {
  MyGameInfo& info = Info();
  const HongBaoConfig row{1, 0.0f, 9.99f, 0.01f};
  info.gradeConfig = &row;
  seed_ = 42;
  const float first = info.GetHongbao();
  // The first call moved seed_ on. Putting it back repeats the amount only if the generator is
  // seeded anew on each call and carries nothing over.
  seed_ = 42;
  EXPECT_EQ(info.GetHongbao(), first);
}

// With the authored grades, a player winning a level a minute and doubling every envelope
// by video still needs many hours of play from the first 66.66 to the last grade.
TEST_F(StateTest, TheAuthoredGradesTakeDaysNotMinutesToClimb) {
  testing_support::TempDir temp;
  const std::filesystem::path& dir = temp.Path();
  for (const char* sheet : {"CorvaneConfig_LevelsConfig_Sheet.json",
                            "CorvaneConfig_ChallengeLevelsConfig_Sheet.json"}) {
    std::filesystem::copy_file(kFullTables / sheet, dir / sheet,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::copy_file(
      std::filesystem::path(RG_ASSETS_DIR) / "Tables" / "CorvaneConfig_HongBaoConfig_Sheet.json",
      dir / "CorvaneConfig_HongBaoConfig_Sheet.json",
      std::filesystem::copy_options::overwrite_existing);
  // Must come before OnInit, which loads the tables from this directory.
  ConfigTables::SetDefaultDirectory(dir);
  MyGameInfo& info = Info();
  info.OnInit();
  info.Golds(66.66f);
  int levels = 0;
  // The level limit ends the loop if the envelopes never lift the balance to grade 8.
  while (info.grade != 8 && levels < 100000) {
    info.Golds(info.Golds() + 2.0f * info.GetHongbao());
    ++levels;
  }
  EXPECT_EQ(info.grade, 8);
  // 600 levels at one a minute are 10 hours of play.
  EXPECT_GE(levels, 600) << "minutes of play at a level a minute";
}
