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

  // In-memory fields, none persisted.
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

  // Persisted properties: a getter and a setter of the same name.
  float Golds() const;
  void Golds(float value);
  int HintGolds() const;
  void HintGolds(int value);
  int keys() const;
  void keys(int value);
  int BoxProgress() const;
  void BoxProgress(int value);
  int currSkin() const;
  void currSkin(int value);
  int currPin() const;
  void currPin(int value);
  int currGang() const;
  void currGang(int value);
  int currLevel() const;
  void currLevel(int value);
  int playerLevel() const;
  void playerLevel(int value);
  int IsVibrator() const;
  void IsVibrator(int value);
  // The settings' music and sound switches: 1 on (the default), 0 off.
  int music() const;
  void music(int value);
  int sound() const;
  void sound(int value);
  int IsFristLogin() const;
  void IsFristLogin(int value);
  int SignNum() const;
  void SignNum(int value);
  platform::DateTime SignData() const;
  void SignData(platform::DateTime value);
  int canSigin() const;
  void canSigin(int value);
  platform::DateTime FirstLoginData() const;
  void FirstLoginData(platform::DateTime value);
  int LuckyTimes() const;
  void LuckyTimes(int value);
  int PigTimes() const;
  void PigTimes(int value);
  platform::DateTime LuckyData() const;
  void LuckyData(platform::DateTime value);
  float lastEarnings() const;
  void lastEarnings(float value);
  float HistoryEarnings() const;
  void HistoryEarnings(float value);
  float dayEarnings() const;
  void dayEarnings(float value);
  int AllPigs() const;
  void AllPigs(int value);
  int MyPigs() const;
  void MyPigs(int value);
  int DayPigs() const;
  void DayPigs(int value);
  platform::DateTime DividendData() const;
  void DividendData(platform::DateTime value);
  int PlayerID() const;
  void PlayerID(int value);
  int haveFengHong() const;
  void haveFengHong(int value);
  platform::DateTime LoginData() const;
  void LoginData(platform::DateTime value);
  int TodayLevels() const;
  void TodayLevels(int value);
  int LoginNum() const;
  void LoginNum(int value);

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
  platform::DateTime ReadDate(const char* key) const;
  void WriteDate(const char* key, platform::DateTime value);
  void StoreRanking();

  ConfigTables config_;
};
