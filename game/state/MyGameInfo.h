// MyGameInfo: the player record. Every persistent value is a property read from and written to
// the preferences store of the default save on each access (store::SaveFile::Default()), so
// nothing needs flushing and any exit keeps what was set. Besides them it holds the config
// tables, the red-envelope grade, the dividend figures and the per-run hand-over values that
// screens pass to each other (currHongbao, currHongbaoType, isPan, isFengHong).
//
// Dates are stored as "yyyy-MM-dd HH:mm:ss"; a stored text that does not parse reads as the
// minimum date with a warning. `today` is fixed when the record is made; IsClick alone reads
// the live clock.
//
// Restyling seam: setting currSkin, currPin or currGang restyles the running level at once
// through the LevelStyle registered with SetLevelStyle. The level session (MyGameManager)
// registers itself when it starts and clears the registration (nullptr) when it goes; with
// nothing registered the setters only store the value.
#pragma once

#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Event.h"
#include "game/core/Singleton.h"
#include "game/state/ConfigTables.h"
#include "game/state/Persisted.h"
#include "platform/base/DateTime.h"
#include "platform/base/Random.h"

namespace store {
class Preferences;
class ObjectStore;
}  // namespace store

// Restyles the running level when a worn cosmetic changes.
class LevelStyle {
 public:
  virtual ~LevelStyle() = default;
  virtual void UpdataSkin() = 0;
  virtual void UpdataPin() = 0;
  virtual void UpdataGang() = 0;
};

class MyGameInfo : public Util::Singleton<MyGameInfo> {
 public:
  // Object-store keys of the dividend ranking.
  static constexpr const char* kFengHongNum = "fengHongNum";
  static constexpr const char* kFengHongId = "fengHongId";
  static constexpr const char* kFengHongHead = "fengHongHead";

  // In-memory fields, none persisted. The statics go back to these values when the game stops.
  core::Event<> UpdataGolds;
  std::array<glm::vec4, 7> ropeColors;
  static inline bool isVedioing = true;
  platform::Random random;
  static constexpr int kMaxLevel = 54;
  int maxLevel = kMaxLevel;
  int grade = 0;
  const HongBaoConfig* gradeConfig = nullptr;
  platform::DateTime today;
  bool isPan = false;
  float currHongbao = 0.0f;
  int currHongbaoType = 0;
  bool isFengHong = false;
  // A won or skipped level waits behind the award screens to be advanced: set by the in-level
  // screen's hand-over, cleared when the main or the in-level screen shows again (every level
  // load of the flow ends by showing the main screen). Leaving the withdraw screen starts the
  // next level only while it is set.
  bool levelAwaitsNext = false;
  // The waiting level's award was paid and its counters advanced with it (PayLevelAward): what
  // is left to do is loading the level now current. Cleared with levelAwaitsNext.
  bool levelAdvanced = false;
  std::vector<int> dividendlist;
  std::vector<int> iDlist;
  std::vector<int> headlist;
  bool haveP = false;
  int taskLevel = 12;
  int dayLevel = 10;
  int dayLogin = 7;
  int allLevel = 500;
  int allSigin = 60;
  platform::DateTime HongBaoYuData;

  // Start-up: tables, default cosmetics, grade, once-a-day rollover. Throws
  // tables::TableError when the config tables cannot be loaded.
  void OnInit();

  // The persisted record: a getter and a setter of the same name, `Golds()` and `Golds(v)`.
  // Key, kind and fresh-install value of each are the saves' own: old saves load unchanged.
  using Date = platform::DateTime;
  Persisted<float> Golds{"golds", 0.0f, [this](float v, float) { GoldsSet(v); }};
  Persisted<int> HintGolds{"hgolds", 0};
  Persisted<int> keys{"keys", 0};
  Persisted<int> BoxProgress{"boxPro", 0};
  // Setting a worn cosmetic restyles the running level (see SetLevelStyle).
  Persisted<int> currSkin{"currSkin", 0, [](int, int) { Restyle(&LevelStyle::UpdataSkin); }};
  Persisted<int> currPin{"currPin", 0, [](int, int) { Restyle(&LevelStyle::UpdataPin); }};
  Persisted<int> currGang{"currGang", 0, [](int, int) { Restyle(&LevelStyle::UpdataGang); }};
  Persisted<int> currLevel{"currLevel", 1};
  // Reaching a multiple of five opens that challenge.
  Persisted<int> playerLevel{"playerLevel", 1, [this](int v, int) { PlayerLevelSet(v); }};
  Persisted<int> IsVibrator{"vibrator", 0};
  // The settings' music and sound switches: 1 on (the default), 0 off.
  Persisted<int> music{"music", 1};
  Persisted<int> sound{"sound", 1};
  Persisted<int> IsFristLogin{"fristLogin", 0};
  Persisted<int> SignNum{"SignNum", 0};
  Persisted<Date> SignData{"SignData", Date::MinValue()};
  Persisted<int> canSigin{"cansignin", 0};
  Persisted<Date> FirstLoginData{"FirstLoginData", Date::MinValue()};
  Persisted<int> LuckyTimes{"luckys", 0};
  Persisted<int> PigTimes{"PigTimes", 15};
  Persisted<Date> LuckyData{"LuckyData", Date::MinValue()};
  Persisted<float> lastEarnings{"lastEarnings", 0.0f};
  Persisted<float> HistoryEarnings{"HistoryEarnings", 0.0f};
  Persisted<float> dayEarnings{"dayEarnings", 0.0f};
  Persisted<int> AllPigs{"AllPigs", 0};
  // A change of the player's pigs moves the day's and the total count by as much and joins
  // the ranking.
  Persisted<int> MyPigs{"MyPigs", 0, [this](int v, int before) { MyPigsSet(v, before); }};
  Persisted<int> DayPigs{"DayPigs", 0};
  Persisted<Date> DividendData{"DividendData", Date::MinValue()};
  Persisted<int> PlayerID{"PlayerID", 0};
  Persisted<int> haveFengHong{"haveFengHong", 0};
  Persisted<Date> LoginData{"LoginData", Date::MinValue()};
  // The dayLevel-th level of a day counts the day in LoginNum.
  Persisted<int> TodayLevels{"TodayLevels", 0, [this](int v, int) { TodayLevelsSet(v); }};
  Persisted<int> LoginNum{"LoginNum", 0};

  // Runs several sets as one save transaction: after a kill the save holds all or none.
  static bool Batch(const std::function<void()>& writes);
  // playerLevel, currLevel and TodayLevels one up, in one transaction.
  void AdvanceLevel();
  // The award of a won level and the level advance it pays for, in one transaction, so that
  // no restart can pay the same level twice.
  void PayLevelAward(float golds);

  // Owned cosmetics; id is the decimal text of the item index.
  void UnlockSkin(std::string_view id);
  bool HaveSkin(std::string_view id) const;
  void UnlockPin(std::string_view id);
  bool HavePin(std::string_view id) const;
  void UnlockGang(std::string_view id);
  bool HaveGang(std::string_view id) const;
  // The same by item index.
  void UnlockSkin(int id) { UnlockSkin(std::to_string(id)); }
  bool HaveSkin(int id) const { return HaveSkin(std::to_string(id)); }
  void UnlockPin(int id) { UnlockPin(std::to_string(id)); }
  bool HavePin(int id) const { return HavePin(std::to_string(id)); }
  void UnlockGang(int id) { UnlockGang(std::to_string(id)); }
  bool HaveGang(int id) const { return HaveGang(std::to_string(id)); }

  int GetChallengeLevelState(int level) const;
  void SetChallengeLevelState(int level, int state);
  std::string ChallengeScore(int level) const;
  void SetChallengeScore(int level, std::string_view score);

  int GetAnimNum(int id) const;
  void SetAnimNum(int id);
  void ReduceAnimNum(int id);

  void SetWithdrawHistory(std::string_view n, int times);
  int GetWithdrawHistory(std::string_view n) const;

  // Config lookups; nullptr when the table has no such row.
  const LevelsConfig* GetLevelConfig(int level) const;
  const ChallengeLevelsConfig* GetChallengeLevelsConfig(int level) const;
  const HongBaoConfig* GetGradeConfigConfig(int grade) const;
  const ConfigTables& Config() const { return config_; }

  // First use today of a tracked button: false (and remembered) the first time each day.
  bool IsClick(int clickId);
  static bool IsOneDay(platform::DateTime t1, platform::DateTime t2);

  // Red-envelope grade and draws.
  void UpdateGrade(float gold);
  float GetHongbao();
  float GetHongbaoHalf();

  // Dividends, ranking and pigs.
  void InitDividendDate();
  void UpdateDividendDate();
  void UpdateDividendList();
  void AddOne();
  // A stored ranking list; a missing one reads as empty.
  std::vector<int> RankingList(std::string_view key) const;

  static void SetLevelStyle(LevelStyle* style);
  static LevelStyle* GetLevelStyle();

 protected:
  MyGameInfo();
  friend class Util::Singleton<MyGameInfo>;

 private:
  static store::Preferences& Prefs();
  static store::ObjectStore& Objects();
  static void Restyle(void (LevelStyle::*update)());
  void GoldsSet(float value);
  void PlayerLevelSet(int value);
  void MyPigsSet(int value, int before);
  void TodayLevelsSet(int value);
  void StoreRanking();

  ConfigTables config_;
};
