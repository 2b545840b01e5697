/*
 * Checks MyGameInfo as a view over the save: which key and kind each property uses, what it reads
 * when the key is absent, and what else a write sets off. Two tables drive the persistence tests,
 * one writing through the setters and reading the raw save, the other writing the raw save and
 * reading through the getters. The remaining tests cover OnInit, commits, day and ownership rules,
 * pig totals and the callbacks for balance and cosmetics. Depose followed by Info() makes a new
 * record over the current save, which is how the tests show that state lives in the save and not
 * in the object.
 */
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/base/Log.h"
#include "platform/store/Preferences.h"
#include "platform/store/SaveFile.h"
#include "tests/state/StateFixture.h"

using platform::DateTime;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// The type a value has in the save. Dates have no kind of their own and are stored as Text.
enum class Kind { Int, Float, Text };

struct KeyCase {
  const char* key;
  Kind kind;
  std::function<void(MyGameInfo&)> set;  // writes 7 (or a date) through the property
};

// Month, day, hour, minute and second all differ, so swapped fields would show up in the stored
// text.
const DateTime kSomeDay = DateTime::FromCivil(2026, 5, 4, 3, 2, 1);

// Not every call stores 7: the unlock calls store 1 and SetAnimNum adds one to a count. Item keys
// are built from the id: skin 5 uses the bare "5", pin 5 uses "pin5" and gang 5 uses "Gang5".
const KeyCase kKeys[] = {
    {"golds", Kind::Float, [](MyGameInfo& i) { i.Golds(7.0f); }},
    {"hgolds", Kind::Int, [](MyGameInfo& i) { i.HintGolds(7); }},
    {"keys", Kind::Int, [](MyGameInfo& i) { i.keys(7); }},
    {"boxPro", Kind::Int, [](MyGameInfo& i) { i.BoxProgress(7); }},
    {"currSkin", Kind::Int, [](MyGameInfo& i) { i.currSkin(7); }},
    {"currPin", Kind::Int, [](MyGameInfo& i) { i.currPin(7); }},
    {"currGang", Kind::Int, [](MyGameInfo& i) { i.currGang(7); }},
    {"currLevel", Kind::Int, [](MyGameInfo& i) { i.currLevel(7); }},
    {"playerLevel", Kind::Int, [](MyGameInfo& i) { i.playerLevel(7); }},
    {"vibrator", Kind::Int, [](MyGameInfo& i) { i.IsVibrator(7); }},
    {"music", Kind::Int, [](MyGameInfo& i) { i.music(7); }},
    {"sound", Kind::Int, [](MyGameInfo& i) { i.sound(7); }},
    {"fristLogin", Kind::Int, [](MyGameInfo& i) { i.IsFristLogin(7); }},
    {"SignNum", Kind::Int, [](MyGameInfo& i) { i.SignNum(7); }},
    {"SignData", Kind::Text, [](MyGameInfo& i) { i.SignData(kSomeDay); }},
    {"cansignin", Kind::Int, [](MyGameInfo& i) { i.canSigin(7); }},
    {"FirstLoginData", Kind::Text, [](MyGameInfo& i) { i.FirstLoginData(kSomeDay); }},
    {"luckys", Kind::Int, [](MyGameInfo& i) { i.LuckyTimes(7); }},
    {"PigTimes", Kind::Int, [](MyGameInfo& i) { i.PigTimes(7); }},
    {"LuckyData", Kind::Text, [](MyGameInfo& i) { i.LuckyData(kSomeDay); }},
    {"lastEarnings", Kind::Float, [](MyGameInfo& i) { i.lastEarnings(7.0f); }},
    {"HistoryEarnings", Kind::Float, [](MyGameInfo& i) { i.HistoryEarnings(7.0f); }},
    {"dayEarnings", Kind::Float, [](MyGameInfo& i) { i.dayEarnings(7.0f); }},
    {"AllPigs", Kind::Int, [](MyGameInfo& i) { i.AllPigs(7); }},
    {"MyPigs", Kind::Int, [](MyGameInfo& i) { i.MyPigs(7); }},
    {"DayPigs", Kind::Int, [](MyGameInfo& i) { i.DayPigs(7); }},
    {"DividendData", Kind::Text, [](MyGameInfo& i) { i.DividendData(kSomeDay); }},
    {"PlayerID", Kind::Int, [](MyGameInfo& i) { i.PlayerID(7); }},
    {"haveFengHong", Kind::Int, [](MyGameInfo& i) { i.haveFengHong(7); }},
    {"LoginData", Kind::Text, [](MyGameInfo& i) { i.LoginData(kSomeDay); }},
    {"TodayLevels", Kind::Int, [](MyGameInfo& i) { i.TodayLevels(7); }},
    {"LoginNum", Kind::Int, [](MyGameInfo& i) { i.LoginNum(7); }},
    {"5", Kind::Int, [](MyGameInfo& i) { i.UnlockSkin("5"); }},
    {"pin5", Kind::Int, [](MyGameInfo& i) { i.UnlockPin("5"); }},
    {"Gang5", Kind::Int, [](MyGameInfo& i) { i.UnlockGang("5"); }},
    {"challengeLevelState3", Kind::Int, [](MyGameInfo& i) { i.SetChallengeLevelState(3, 7); }},
    {"challengeScore3", Kind::Text, [](MyGameInfo& i) { i.SetChallengeScore(3, "7"); }},
    {"anim4", Kind::Int, [](MyGameInfo& i) { i.SetAnimNum(4); }},
    {"2tx", Kind::Int, [](MyGameInfo& i) { i.SetWithdrawHistory("2", 7); }},
};

// Every persisted property with the text its value reads as.
struct PropertyCase {
  const char* key;
  Kind kind;
  // Returns text so that one table can hold int, float and date properties alike.
  std::function<std::string(const MyGameInfo&)> read;
  const char* fresh;  // a fresh install
};

template <typename T>
std::string Text(T value) {
  // The choice must be made at compile time, because std::to_string has no overload for DateTime
  // and a plain if would not compile. Floats come out with six decimals, so 9.5 reads "9.500000".
  if constexpr (std::is_same_v<T, DateTime>) {
    return value.ToString();
  } else {
    return std::to_string(value);
  }
}
// The name argument becomes the getter call, and the kind argument is pasted after Kind::, so Int
// turns into Kind::Int.
#define RG_PROPERTY(key, kind, name, fresh)                                    \
  {                                                                            \
    key, Kind::kind, [](const MyGameInfo& i) { return Text(i.name()); }, fresh \
  }

const char* const kMinDate = "0001-01-01 00:00:00";
// Most properties start at zero or the minimum date. The exceptions are currLevel, playerLevel,
// music and sound at 1 and PigTimes at 15, so a missing key must not simply read as 0.
const PropertyCase kProperties[] = {
    RG_PROPERTY("golds", Float, Golds, "0.000000"),
    RG_PROPERTY("hgolds", Int, HintGolds, "0"),
    RG_PROPERTY("keys", Int, keys, "0"),
    RG_PROPERTY("boxPro", Int, BoxProgress, "0"),
    RG_PROPERTY("currSkin", Int, currSkin, "0"),
    RG_PROPERTY("currPin", Int, currPin, "0"),
    RG_PROPERTY("currGang", Int, currGang, "0"),
    RG_PROPERTY("currLevel", Int, currLevel, "1"),
    RG_PROPERTY("playerLevel", Int, playerLevel, "1"),
    RG_PROPERTY("vibrator", Int, IsVibrator, "0"),
    RG_PROPERTY("music", Int, music, "1"),
    RG_PROPERTY("sound", Int, sound, "1"),
    RG_PROPERTY("fristLogin", Int, IsFristLogin, "0"),
    RG_PROPERTY("SignNum", Int, SignNum, "0"),
    RG_PROPERTY("SignData", Text, SignData, kMinDate),
    RG_PROPERTY("cansignin", Int, canSigin, "0"),
    RG_PROPERTY("FirstLoginData", Text, FirstLoginData, kMinDate),
    RG_PROPERTY("luckys", Int, LuckyTimes, "0"),
    RG_PROPERTY("PigTimes", Int, PigTimes, "15"),
    RG_PROPERTY("LuckyData", Text, LuckyData, kMinDate),
    RG_PROPERTY("lastEarnings", Float, lastEarnings, "0.000000"),
    RG_PROPERTY("HistoryEarnings", Float, HistoryEarnings, "0.000000"),
    RG_PROPERTY("dayEarnings", Float, dayEarnings, "0.000000"),
    RG_PROPERTY("AllPigs", Int, AllPigs, "0"),
    RG_PROPERTY("MyPigs", Int, MyPigs, "0"),
    RG_PROPERTY("DayPigs", Int, DayPigs, "0"),
    RG_PROPERTY("DividendData", Text, DividendData, kMinDate),
    RG_PROPERTY("PlayerID", Int, PlayerID, "0"),
    RG_PROPERTY("haveFengHong", Int, haveFengHong, "0"),
    RG_PROPERTY("LoginData", Text, LoginData, kMinDate),
    RG_PROPERTY("TodayLevels", Int, TodayLevels, "0"),
    RG_PROPERTY("LoginNum", Int, LoginNum, "0"),
};
#undef RG_PROPERTY

// Stands in for a running level and logs the calls in order.
class RecordingStyle : public LevelStyle {
 public:
  // Reads the skin back from the record during the callback, so the logged number shows whether
  // the new value was stored before the level was told.
  void UpdataSkin() override { calls += "skin(" + std::to_string(Seen()) + ") "; }
  void UpdataPin() override { calls += "pin "; }
  void UpdataGang() override { calls += "gang "; }
  int Seen() const { return MyGameInfo::Instance().currSkin(); }
  std::string calls;
};

}  // namespace

TEST_F(StateTest, FreshInstallReadsTheDefaults) {
  MyGameInfo& info = Info();
  EXPECT_EQ(info.currLevel(), 1);
  EXPECT_EQ(info.playerLevel(), 1);
  EXPECT_EQ(info.PigTimes(), 15);
  EXPECT_EQ(info.Golds(), 0.0f);
  EXPECT_EQ(info.keys(), 0);
  EXPECT_EQ(info.currSkin(), 0);
  EXPECT_EQ(info.MyPigs(), 0);
  EXPECT_EQ(info.LoginNum(), 0);
  EXPECT_EQ(info.dayEarnings(), 0.0f);
  EXPECT_EQ(info.ChallengeScore(4), "0");
  EXPECT_EQ(info.GetChallengeLevelState(4), 0);
  EXPECT_EQ(info.GetWithdrawHistory("1"), 0);
  EXPECT_EQ(info.SignData(), DateTime::MinValue());
  EXPECT_EQ(info.DividendData(), DateTime::MinValue());
  EXPECT_EQ(info.LoginData(), DateTime::MinValue());
  // The default skin is granted by OnInit, which has not run here. For the same reason grade is
  // still 0 and gradeConfig null below.
  EXPECT_FALSE(info.HaveSkin("0"));
  // In-memory fields
  EXPECT_EQ(info.maxLevel, 54);
  EXPECT_EQ(info.grade, 0);
  EXPECT_EQ(info.gradeConfig, nullptr);
  // The record takes today from the clock when it is made, so SetUp has to set the clock before
  // the record is first asked for.
  EXPECT_EQ(info.today, Day(23, 10));
  EXPECT_EQ(info.taskLevel, 12);
  EXPECT_EQ(info.dayLevel, 10);
  EXPECT_EQ(info.dayLogin, 7);
  EXPECT_EQ(info.allLevel, 500);
  EXPECT_EQ(info.allSigin, 60);
  EXPECT_EQ(info.HongBaoYuData, DateTime::MinValue());
  EXPECT_FLOAT_EQ(info.ropeColors[0].r, 250.0f / 255.0f);
  EXPECT_FLOAT_EQ(info.ropeColors[6].b, 221.0f / 255.0f);
  EXPECT_EQ(info.ropeColors[3].a, 1.0f);
}

TEST_F(StateTest, EveryPropertyWritesItsOwnKeyAndKind) {
  for (const KeyCase& k : kKeys) {
    // A new save for each case, so that a key left by an earlier setter cannot satisfy HasKey.
    store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
    MyGameInfo::Depose();
    k.set(Info());
    SCOPED_TRACE(k.key);
    ASSERT_TRUE(Prefs().HasKey(k.key));
    switch (k.kind) {
      case Kind::Int:
        // HasKey does not tell the kind, but a typed read falls back to its default when the
        // stored kind differs. Only the fallback is ruled out, because the unlock calls and the
        // counter store 1 and not 7.
        EXPECT_NE(Prefs().GetInt(k.key, -12345), -12345);
        break;
      case Kind::Float:
        EXPECT_EQ(Prefs().GetFloat(k.key, -1.0f), 7.0f);
        break;
      case Kind::Text:
        EXPECT_NE(Prefs().GetString(k.key, "<none>"), "<none>");
        break;
    }
  }
}

// A save written by an earlier build holds these keys and kinds: each property reads its own,
// and a fresh install reads the defaults the game always had.
TEST_F(StateTest, AnEarlierSaveReadsUnchangedThroughEveryProperty) {
  for (const PropertyCase& p : kProperties) {
    SCOPED_TRACE(p.key);
    store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
    MyGameInfo::Depose();
    // Checked before the key is written, while the save is still empty and the getter has to
    // supply its default.
    EXPECT_EQ(p.read(Info()), p.fresh);
    switch (p.kind) {
      case Kind::Int:
        // Written after the record has already read the property once, so a value cached in the
        // record would fail the next line.
        Prefs().SetInt(p.key, 9);
        EXPECT_EQ(p.read(Info()), "9");
        break;
      case Kind::Float:
        Prefs().SetFloat(p.key, 9.5f);
        EXPECT_EQ(p.read(Info()), "9.500000");
        break;
      case Kind::Text:
        Prefs().SetString(p.key, "2026-05-04 03:02:01");
        EXPECT_EQ(p.read(Info()), "2026-05-04 03:02:01");
        break;
    }
  }
}

TEST_F(StateTest, DatesAreStoredAsTextAndReadBack) {
  MyGameInfo& info = Info();
  info.LuckyData(kSomeDay);
  EXPECT_EQ(Prefs().GetString("LuckyData"), "2026-05-04 03:02:01");
  EXPECT_EQ(info.LuckyData(), kSomeDay);
  info.SignData(DateTime::MinValue());
  // The minimum date is stored as ordinary text, so reading it back gives the same result as a key
  // that was never set.
  EXPECT_EQ(Prefs().GetString("SignData"), "0001-01-01 00:00:00");
  EXPECT_EQ(info.SignData(), DateTime::MinValue());
}

TEST_F(StateTest, AnUnparsableDateReadsAsTheMinimumWithAWarning) {
  // Covers plain garbage, empty text, a month out of range in the right layout, and a valid date
  // with the wrong separators.
  for (const char* text : {"garbage", "", "2026-13-01 00:00:00", "2026/12/23 10:00:00"}) {
    Prefs().SetString("DividendData", text);
    LogCapture log;
    EXPECT_EQ(Info().DividendData(), DateTime::MinValue()) << text;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DividendData")) << text;
  }
  // A stored date of another kind reads the same way and never throws.
  Prefs().SetInt("LoginData", 5);
  LogCapture log;
  EXPECT_EQ(Info().LoginData(), DateTime::MinValue());
}

TEST_F(StateTest, OnInitGrantsDefaultsSetsTheGradeAndRunsTheFirstDaySetUp) {
  MyGameInfo& info = Info();
  int raised = 0;
  // Added before OnInit so that the one raise during set-up is counted.
  info.UpdataGolds.Add([&] { ++raised; });
  info.OnInit();
  EXPECT_TRUE(info.HaveSkin("0"));
  EXPECT_TRUE(info.HavePin("0"));
  EXPECT_TRUE(info.HaveGang("0"));
  EXPECT_EQ(raised, 1);
  // A new save has a balance of 0, which sorts into grade 1.
  EXPECT_EQ(info.grade, 1);
  ASSERT_NE(info.gradeConfig, nullptr);
  EXPECT_EQ(info.gradeConfig->id, 1);
  // InitDividendDate ran
  EXPECT_EQ(info.DividendData(), Day(23, 10));
  // Ids run from 1000000 up to but not including 9000000, the same range the ranking entries use.
  EXPECT_GE(info.PlayerID(), 1000000);
  EXPECT_LT(info.PlayerID(), 9000000);
  // The day's earnings are drawn in whole cents, from 20000 up to but not including 50000.
  EXPECT_GE(info.dayEarnings(), 200.0f);
  EXPECT_LT(info.dayEarnings(), 500.0f);
  EXPECT_GE(info.HistoryEarnings(), 30000.0f);
  EXPECT_GE(info.AllPigs(), 30);
  EXPECT_LT(info.AllPigs(), 51);
  EXPECT_GE(info.DayPigs(), 12);
  EXPECT_LT(info.DayPigs(), 19);
  EXPECT_EQ(info.MyPigs(), 0);
  // The first-day set-up also stores a ranking list, so later pig changes have one to extend.
  EXPECT_TRUE(Objects().GetIntList(MyGameInfo::kFengHongNum).has_value());
  ASSERT_NE(info.GetLevelConfig(1), nullptr);
  EXPECT_EQ(info.GetChallengeLevelsConfig(14)->level, 14);
}

// The launch window reloads the game scene, which runs OnInit again: the rows that the grade,
// the session and the challenge screens hold must stay where they are.
TEST_F(StateTest, OnInitAgainKeepsEveryRowHandedOut) {
  MyGameInfo& info = Info();
  info.OnInit();
  // These pointers are kept across the second OnInit. If it rebuilt the tables, they would point
  // at rows that no longer exist.
  const HongBaoConfig* grade = info.gradeConfig;
  const ChallengeLevelsConfig* challenge = info.GetChallengeLevelsConfig(3);
  const LevelsConfig* level = info.GetLevelConfig(2);
  ASSERT_NE(grade, nullptr);
  ASSERT_NE(challenge, nullptr);
  ASSERT_NE(level, nullptr);
  info.OnInit();
  EXPECT_EQ(info.gradeConfig, grade);
  EXPECT_EQ(info.GetChallengeLevelsConfig(3), challenge);
  EXPECT_EQ(info.GetLevelConfig(2), level);
  EXPECT_EQ(challenge->level, 3);
  const float envelope = info.GetHongbao();
  // The half cent of slack covers float rounding, as envelopes are whole cents.
  EXPECT_GE(envelope, grade->min - 0.005f);
  EXPECT_LE(envelope, grade->max + 0.005f);
}

// A won level's award and the level advance it pays for are one commit of the save.
TEST_F(StateTest, ALevelAwardAndItsAdvanceAreOneCommit) {
  MyGameInfo& info = Info();
  info.Golds(1.5f);
  info.currLevel(4);
  // Going from 9 to 10 reaches a multiple of five, where the playerLevel setter also writes a
  // challenge state. The award is still allowed just one commit.
  info.playerLevel(9);
  info.TodayLevels(2);
  // Read after the setters above, so that their own writes to the save are not counted.
  const std::uint64_t before = store::SaveFile::Default().Commits();
  info.PayLevelAward(0.75f);
  EXPECT_EQ(store::SaveFile::Default().Commits(), before + 1);
  EXPECT_FLOAT_EQ(info.Golds(), 2.25f);
  EXPECT_EQ(info.currLevel(), 5);
  EXPECT_EQ(info.playerLevel(), 10);
  EXPECT_EQ(info.TodayLevels(), 3);
  // Advancing without an award is a single commit too, which brings the count to before + 2.
  info.AdvanceLevel();
  EXPECT_EQ(store::SaveFile::Default().Commits(), before + 2);
  EXPECT_EQ(info.currLevel(), 6);
}

TEST_F(StateTest, OnInitWithoutTablesFailsLoudly) {
  // The tables are looked for when OnInit runs, so changing the directory beforehand is enough to
  // make it throw. TearDown puts the directory back.
  ConfigTables::SetDefaultDirectory("/nonexistent/tables");
  EXPECT_THROW(Info().OnInit(), tables::TableError);
}

TEST_F(StateTest, PlayerLevelOnAMultipleOfFiveOpensAChallenge) {
  MyGameInfo& info = Info();
  info.SetChallengeLevelState(2, -1);
  info.playerLevel(10);
  // The challenge number is the level divided by five, 10 / 5 = 2, and 2 is also the state
  // written. The earlier -1 does not block it.
  EXPECT_EQ(info.GetChallengeLevelState(2), 2);  // overwritten even after a failure
  info.playerLevel(11);
  // Level 11 is no multiple of five, so challenge 2 stays the only one opened among the 14.
  for (int c = 1; c <= 14; ++c)
    EXPECT_EQ(info.GetChallengeLevelState(c), c == 2 ? 2 : 0) << c;
  EXPECT_EQ(info.playerLevel(), 11);
}

TEST_F(StateTest, TheTenthLevelOfADayCountsTheDayOnce) {
  MyGameInfo& info = Info();
  info.TodayLevels(9);
  EXPECT_EQ(info.LoginNum(), 0);
  info.TodayLevels(10);
  EXPECT_EQ(info.LoginNum(), 1);
  // Going past ten adds nothing more, so LoginNum rises on reaching the tenth level and not for
  // each level from there on.
  info.TodayLevels(11);
  EXPECT_EQ(info.LoginNum(), 1);
}

TEST_F(StateTest, IsClickIsTrueAfterTheFirstUseOfTheDayByTheLiveClock) {
  MyGameInfo& info = Info();
  EXPECT_FALSE(info.IsClick(3));
  EXPECT_TRUE(info.IsClick(3));
  EXPECT_FALSE(info.IsClick(4));  // ids are separate
  // Thirteen hours later but on the same calendar day, so the use at 10:00 still counts.
  platform::Clock::Set(Day(23, 23));
  EXPECT_TRUE(info.IsClick(3));
  platform::Clock::Set(Day(24, 0));  // the record's today is still the 23rd
  EXPECT_FALSE(info.IsClick(3));
  EXPECT_TRUE(info.IsClick(3));
  // The time of use is stored under "click" plus the id, which is why ids 3 and 4 do not affect
  // each other.
  EXPECT_EQ(Prefs().GetString("click3"), "2026-12-24 00:00:00");
}

TEST_F(StateTest, IsOneDayComparesTheCalendarDay) {
  EXPECT_TRUE(MyGameInfo::IsOneDay(Day(23, 0), DateTime::FromCivil(2026, 12, 23, 23, 59, 59)));
  // One hour apart, but across midnight.
  EXPECT_FALSE(MyGameInfo::IsOneDay(Day(23, 23), Day(24, 0)));
  // Month and day match and only the year differs, so the year must take part in the comparison.
  EXPECT_FALSE(MyGameInfo::IsOneDay(DateTime::FromCivil(2025, 12, 23), Day(23)));
  EXPECT_FALSE(MyGameInfo::IsOneDay(DateTime::MinValue(), Day(23)));
}

TEST_F(StateTest, OwnershipNeedsExactlyOne) {
  MyGameInfo& info = Info();
  // Ownership is the int 1 exactly. Counts above it and negative values do not own the item.
  for (const int stored : {0, 2, -1}) {
    Prefs().SetInt("2", stored);
    EXPECT_FALSE(info.HaveSkin("2")) << stored;
  }
  info.UnlockSkin("2");
  EXPECT_TRUE(info.HaveSkin("2"));
  // Skin 2 and pin 2 share an id but not a key, so unlocking one leaves the other locked.
  EXPECT_FALSE(info.HavePin("2"));
  Prefs().SetFloat("pin3", 1.0f);  // a float 1 is not an int 1
  EXPECT_FALSE(info.HavePin("3"));
  info.UnlockGang(12);
  EXPECT_TRUE(info.HaveGang("12"));
  EXPECT_TRUE(Prefs().HasKey("Gang12"));
  EXPECT_TRUE(info.HaveSkin(2));
}

TEST_F(StateTest, PigPiecesCountUpAndDown) {
  MyGameInfo& info = Info();
  info.SetAnimNum(2);
  info.SetAnimNum(2);
  info.ReduceAnimNum(2);
  // Two added and one taken away leaves 1, and piece 3 is counted separately.
  EXPECT_EQ(info.GetAnimNum(2), 1);
  EXPECT_EQ(info.GetAnimNum(3), 0);
}

// The day's and the total pig counts follow the player's by as much, stopping at the int ends.
TEST_F(StateTest, APigChangeMovesTheCountsAndStopsAtTheIntEnds) {
  MyGameInfo& info = Info();
  info.DayPigs(INT_MAX - 1);
  info.AllPigs(10);
  info.MyPigs(5);
  // MyPigs rose from 0 to 5, and INT_MAX - 1 + 5 would overflow, so DayPigs stops at INT_MAX while
  // AllPigs takes the full 5.
  EXPECT_EQ(info.DayPigs(), INT_MAX);
  EXPECT_EQ(info.AllPigs(), 15);
  info.AllPigs(INT_MIN + 1);
  // A drop from 5 to 2 is a change of -3. AllPigs would pass INT_MIN and stops there, while
  // DayPigs has room and falls to INT_MAX - 3.
  info.MyPigs(2);
  EXPECT_EQ(info.AllPigs(), INT_MIN);
  EXPECT_EQ(info.DayPigs(), INT_MAX - 3);
  EXPECT_EQ(info.MyPigs(), 2);
  // A loss is logged as well, again with the new count.
  EXPECT_EQ(info.RankingList(MyGameInfo::kFengHongNum).back(), 2);
}

TEST_F(StateTest, WritingGoldsRaisesUpdataGoldsEveryTime) {
  MyGameInfo& info = Info();
  info.OnInit();
  int raised = 0;
  // Added after OnInit, which raises the event once itself and would make the count 4.
  info.UpdataGolds.Add([&] { ++raised; });
  info.Golds(5.0f);
  info.Golds(5.0f);
  info.Golds(-3.0f);  // not clamped
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(info.Golds(), -3.0f);
}

TEST_F(StateTest, WornCosmeticsRestyleTheRunningLevelAfterStoring) {
  MyGameInfo& info = Info();
  info.currSkin(1);  // no level running: only stored
  RecordingStyle style;
  MyGameInfo::SetLevelStyle(&style);
  info.currSkin(3);
  info.currPin(2);
  info.currGang(4);
  EXPECT_EQ(style.calls, "skin(3) pin gang ");
  // The record holds a bare pointer to the local style, so it is cleared before style goes out of
  // scope. Later writes are then stored without a callback.
  MyGameInfo::SetLevelStyle(nullptr);
  info.currGang(5);
  EXPECT_EQ(style.calls, "skin(3) pin gang ");
  EXPECT_EQ(info.currGang(), 5);
}

TEST_F(StateTest, TheRecordReadsThroughToTheSaveFile) {
  MyGameInfo& info = Info();
  info.currLevel(12);
  MyGameInfo::Depose();
  EXPECT_EQ(Info().currLevel(), 12);
  // Changes the save behind the record's back; the next read must see 30 and not the 12 it
  // returned before.
  Prefs().SetInt("currLevel", 30);  // no copy held in the record
  EXPECT_EQ(Info().currLevel(), 30);
}
