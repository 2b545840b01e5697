/*
 * Checks how MyGameInfo shares a day's pigs among ranking entries and how it carries its totals
 * into a new day. The ranking tests set the pig counts, then rebuild or extend three parallel
 * lists and look at the copies in the save. The direct rollover tests run OnInit first, since it
 * does the first-day set-up and picks a grade, and only then override totals, envelope row or
 * generator before calling UpdateDividendDate. The last tests reach the rollover through OnInit
 * itself, over a save that already holds dates.
 */
#include <numeric>

#include "platform/base/Log.h"
#include "tests/state/StateFixture.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

// The 99999 fallback keeps a key that was never written from passing for a stored empty list,
// which is what a day of 0 pigs must leave.
std::vector<int> Stored(const char* key) {
  return store::SaveFile::Default().Objects().GetIntList(key).value_or(std::vector<int>{99999});
}

// A seed whose first draw from [lo, hi) is value.
uint64_t SeedDrawing(int lo, int hi, int value) {
  // The search has no upper bound, so value must lie in [lo, hi) or it never ends.
  for (uint64_t seed = 1;; ++seed) {
    platform::Random r(seed);
    if (r.Range(lo, hi) == value) return seed;
  }
}

}  // namespace

TEST_F(StateTest, TheRankingSharesTodaysPigsAmongOwners) {
  struct Case {
    int dayPigs;
    int myPigs;
    int maxEntry;
  };
  // The cap does not grow with the pigs: 20 pigs may all sit in one entry, while 21 allow at most
  // 2 in an entry.
  const Case cases[] = {{15, 0, 15}, {50, 0, 5}, {21, 0, 2}, {20, 0, 20}, {1, 0, 1}, {0, 0, 0}};
  MyGameInfo& info = Info();
  for (const Case& k : cases) {
    for (int run = 0; run < 30; ++run) {
      info.DayPigs(k.dayPigs);
      // Written straight to the save, because the MyPigs setter would also move DayPigs and
      // AllPigs and append a ranking entry.
      Prefs().SetInt("MyPigs", k.myPigs);
      info.UpdateDividendList();
      const std::vector<int>& counts = info.dividendlist;
      SCOPED_TRACE("DayPigs " + std::to_string(k.dayPigs) + " run " + std::to_string(run));
      ASSERT_LE(counts.size(), 21u);
      EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
      for (const int c : counts) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, k.maxEntry);
      }
      const int sum = std::accumulate(counts.begin(), counts.end(), 0);
      // A list that reached 21 entries may leave pigs unshared, so the exact sum is required only
      // of shorter lists.
      if (counts.size() < 21) {
        EXPECT_EQ(sum, k.dayPigs);
      }
      EXPECT_LE(sum, k.dayPigs);
      EXPECT_EQ(info.iDlist.size(), counts.size());
      EXPECT_EQ(info.headlist.size(), counts.size());
      for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_GE(info.iDlist[i], 1000000);
        EXPECT_LT(info.iDlist[i], 9000000);
        EXPECT_GE(info.headlist[i], 1);
        EXPECT_LE(info.headlist[i], 20);
      }
      EXPECT_EQ(Stored(MyGameInfo::kFengHongNum), counts);
      EXPECT_EQ(Stored(MyGameInfo::kFengHongId), info.iDlist);
      EXPECT_EQ(Stored(MyGameInfo::kFengHongHead), info.headlist);
      EXPECT_FALSE(info.haveP);
    }
  }
}

TEST_F(StateTest, ThePlayersOwnEntryComesFirst) {
  MyGameInfo& info = Info();
  info.DayPigs(3);
  Prefs().SetInt("MyPigs", 5);
  info.UpdateDividendList();
  // The player's 5 pigs already exceed the day's 3, so nothing is left to share and the list is
  // that single entry.
  EXPECT_EQ(info.dividendlist, std::vector<int>{5});
  EXPECT_TRUE(info.haveP);

  info.DayPigs(12);
  Prefs().SetInt("MyPigs", 2);
  info.UpdateDividendList();
  // The player's 2 pigs count towards the day's 12, so the sum is 12 and not 14.
  EXPECT_EQ(std::accumulate(info.dividendlist.begin(), info.dividendlist.end(), 0), 12);
}

TEST_F(StateTest, GainingAPigMovesTheTotalsAndLogsTheEntry) {
  MyGameInfo& info = Info();
  info.OnInit();
  Prefs().SetInt("MyPigs", 1);
  const int day = info.DayPigs();
  const int all = info.AllPigs();
  const std::size_t entries = Stored(MyGameInfo::kFengHongNum).size();
  info.MyPigs(2);
  EXPECT_EQ(info.MyPigs(), 2);
  EXPECT_EQ(info.DayPigs(), day + 1);
  EXPECT_EQ(info.AllPigs(), all + 1);
  const auto counts = Stored(MyGameInfo::kFengHongNum);
  ASSERT_EQ(counts.size(), entries + 1);
  // The entry logs the new count, 2, and not the gain of 1 that the totals moved by.
  EXPECT_EQ(counts.back(), 2);
  EXPECT_EQ(Stored(MyGameInfo::kFengHongId).size(), entries + 1);
  EXPECT_EQ(Stored(MyGameInfo::kFengHongHead).size(), entries + 1);
}

TEST_F(StateTest, AMissingRankingReadsAsEmpty) {
  MyGameInfo& info = Info();
  EXPECT_TRUE(info.RankingList(MyGameInfo::kFengHongNum).empty());
  Objects().SetIntList(MyGameInfo::kFengHongId, std::vector<int>{1234567});
  // Each list is extended on its own, a missing one as if empty, so the lengths end as 1, 2 and 1.
  info.MyPigs(1);  // AddOne over missing lists
  EXPECT_EQ(Stored(MyGameInfo::kFengHongNum), std::vector<int>{1});
  EXPECT_EQ(Stored(MyGameInfo::kFengHongId).size(), 2u);
  EXPECT_EQ(Stored(MyGameInfo::kFengHongHead).size(), 1u);
}

TEST_F(StateTest, RolloverWithPigsSizesThePoolToOneEnvelopeEach) {
  MyGameInfo& info = Info();
  info.OnInit();
  Prefs().SetInt("MyPigs", 2);
  info.AllPigs(40);
  info.dayEarnings(250.0f);
  info.HistoryEarnings(31000.0f);
  const HongBaoConfig half{1, 0.0f, 0.5f, 0.5f};
  info.gradeConfig = &half;
  // Replaced after OnInit, which makes draws of its own. The rollover's first draw is the new
  // day's earnings in cents: 30000 gives 300.00.
  info.random = platform::Random(SeedDrawing(20000, 50000, 30000));
  info.UpdateDividendDate();
  EXPECT_FLOAT_EQ(info.HistoryEarnings(), 31250.0f);
  EXPECT_FLOAT_EQ(info.lastEarnings(), 250.0f);
  EXPECT_FLOAT_EQ(info.dayEarnings(), 300.0f);
  // 300.00 over 1200 pigs is 0.25 a pig, or 0.50 for the player's two, the amount the row fixes.
  // DayPigs is the growth, 1200 - 40 = 1160.
  EXPECT_EQ(info.AllPigs(), 1200);
  EXPECT_EQ(info.DayPigs(), 1160);
}

TEST_F(StateTest, RolloverWithAnEmptyEnvelopeKeepsThePigTotal) {
  MyGameInfo& info = Info();
  info.OnInit();
  Prefs().SetInt("MyPigs", 3);
  info.AllPigs(44);
  info.DayPigs(9);
  const HongBaoConfig empty{1, 0.0f, 0.0f, 0.0f};
  info.gradeConfig = &empty;
  LogCapture log;
  info.UpdateDividendDate();
  EXPECT_EQ(info.AllPigs(), 44);
  EXPECT_EQ(info.DayPigs(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "分红红包为0"));
  // The date moves on even when the envelope is empty, so the same day does not roll over again at
  // the next start.
  EXPECT_EQ(info.DividendData(), info.today);
}

TEST_F(StateTest, RolloverWithoutPigsGrowsByTodaysPigsAndStartsTheSignCount) {
  MyGameInfo& info = Info();
  info.OnInit();
  for (int run = 0; run < 20; ++run) {
    info.AllPigs(40);
    info.DayPigs(15);
    info.SignNum(0);
    info.UpdateDividendDate();
    // The old DayPigs must be added before the new day's count replaces it: 40 + 15 = 55.
    EXPECT_EQ(info.AllPigs(), 55);
    EXPECT_EQ(info.SignNum(), 1);
    EXPECT_GE(info.DayPigs(), 5);
    EXPECT_LE(info.DayPigs(), 6);
  }
  info.SignNum(4);
  info.UpdateDividendDate();
  EXPECT_EQ(info.SignNum(), 4);
  EXPECT_LT(info.DayPigs(), 28);
}

TEST_F(StateTest, RolloverResetsTheDayAndTheStreakOnlyAfterAGap) {
  struct Case {
    const char* name;
    int lastShownDay;  // 0: never
    int loginNumAfter;
  };
  const Case cases[] = {{"shown yesterday", 22, 4},
                        {"shown two days ago", 21, 0},
                        {"never shown", 0, 0},
                        {"shown today already", 23, 0}};
  for (const Case& k : cases) {
    store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
    MyGameInfo& first = StartAt(Day(20, 9));
    // Marks the first start as completed; without it the next StartAt would repeat the first-day
    // set-up instead of rolling over.
    first.IsFristLogin(1);
    first.LoginNum(4);
    // Stays below 10, because the tenth level of a day would itself raise LoginNum.
    first.TodayLevels(7);
    first.haveFengHong(1);
    // Shown at 20:00 and started at 08:00 is only 12 hours apart, yet the 22nd still counts as
    // yesterday.
    if (k.lastShownDay > 0) first.LoginData(Day(k.lastShownDay, 20));
    MyGameInfo& info = StartAt(Day(23, 8));
    EXPECT_EQ(info.DividendData(), Day(23, 8)) << k.name;
    EXPECT_EQ(info.TodayLevels(), 0) << k.name;
    EXPECT_EQ(info.haveFengHong(), 0) << k.name;
    EXPECT_EQ(info.LoginNum(), k.loginNumAfter) << k.name;
  }
}

TEST_F(StateTest, TwoStartsOnOneDayRollOverOnce) {
  MyGameInfo& first = StartAt(Day(22, 9));
  first.IsFristLogin(1);
  StartAt(Day(23, 7));
  const float history = Info().HistoryEarnings();
  Info().TodayLevels(3);
  MyGameInfo& again = StartAt(Day(23, 21));
  // A second rollover would have added the day's earnings, which are at least 200, so equality
  // shows that none ran.
  EXPECT_EQ(again.HistoryEarnings(), history);
  EXPECT_EQ(again.TodayLevels(), 3);
  EXPECT_EQ(again.DividendData(), Day(23, 7));
}

TEST_F(StateTest, UntilTheFirstStartCompletesEachStartSetsUpAfresh) {
  MyGameInfo& first = StartAt(Day(22, 9));
  const int id = first.PlayerID();
  EXPECT_EQ(first.IsFristLogin(), 0);
  seed_ = 1000;
  MyGameInfo& second = StartAt(Day(23, 9));
  EXPECT_NE(second.PlayerID(), id);  // InitDividendDate again, not the rollover
  EXPECT_EQ(second.MyPigs(), 0);
}

TEST_F(StateTest, AGarbledRolloverDateStillRollsOverWithoutThrowing) {
  Prefs().SetInt("fristLogin", 1);
  Prefs().SetString("DividendData", "not a date");
  // The day is yesterday, but hour 25 makes the whole text unreadable. Were the date part
  // accepted, the streak of 3 would survive.
  Prefs().SetString("LoginData", "2026-12-22 25:00:00");
  Prefs().SetInt("LoginNum", 3);
  LogCapture log;
  EXPECT_NO_THROW(Info().OnInit());
  EXPECT_EQ(Info().DividendData(), Day(23, 10));
  EXPECT_EQ(Info().LoginNum(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}
