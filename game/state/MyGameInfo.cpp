/*
 * Holds the rules behind the player record: what a new day, a gold amount, a finished level or a
 * change in pigs does to the saved values. OnInit loads the tables, derives the envelope grade
 * from the gold and then draws or rolls over the dividend figures unless that was done today.
 * Several setters run hooks that write further values, so one set can reach the grade, a
 * challenge, the day counts or the ranking. GetHongbao draws from the row that UpdateGrade chose,
 * so the grade must be set first.
 */
#include "game/state/MyGameInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/ProcessStatics.h"
#include "platform/store/SaveFile.h"

namespace {

// One slot for the whole process, which does not own the style: whoever registers one must clear
// it before it dies, because Restyle calls through the raw pointer.
LevelStyle*& StyleSlot() {
  static LevelStyle* style = nullptr;
  return style;
}

const platform::ResetOnStop resetStatics([] {
  MyGameInfo::isVedioing = true;
  StyleSlot() = nullptr;
});

std::string Key(std::string_view prefix, int n) {
  return std::string(prefix) + std::to_string(n);
}
std::string Key(std::string_view prefix, std::string_view id) {
  return std::string(prefix) + std::string(id);
}

glm::vec4 Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, 1.0f};
}

}  // namespace

MyGameInfo::MyGameInfo()
    : ropeColors{Rgb(250, 129, 18), Rgb(254, 195, 51), Rgb(52, 255, 255), Rgb(250, 21, 0),
                 Rgb(0, 128, 159),  Rgb(58, 174, 188), Rgb(24, 64, 221)},
      random(platform::Random::Fresh()),
      today(platform::Clock::Now()) {}

store::Preferences& MyGameInfo::Prefs() {
  return persisted::Prefs();
}
store::ObjectStore& MyGameInfo::Objects() {
  return store::SaveFile::Default().Objects();
}

// --- start-up ---

void MyGameInfo::OnInit() {
  // Loaded once for the record's life: a reloaded scene runs this again, and the grade, the
  // session and the challenge screens keep pointers to rows of these tables.
  if (!config_.Loaded()) config_.LoadAll(maxLevel);
  UnlockGang("0");
  UnlockSkin("0");
  UnlockPin("0");
  // Writing the unchanged gold runs its hook, which picks the grade row. This has to follow the
  // table load and precede the rollover, which may draw an envelope.
  Golds(Golds());
  // Both branches below stamp DividendData with today, so a second start on the same day stops
  // here.
  if (IsOneDay(DividendData(), today)) return;
  if (IsFristLogin() != 0) {
    UpdateDividendDate();
  } else {
    InitDividendDate();
  }
}

bool MyGameInfo::Batch(const std::function<void()>& writes) {
  return store::SaveFile::Default().Batch(writes);
}

void MyGameInfo::AdvanceLevel() {
  Batch([this] {
    // The setters' hooks run inside the batch, so an opened challenge and a counted login day
    // commit with the counters.
    playerLevel(playerLevel() + 1);
    currLevel(currLevel() + 1);
    TodayLevels(TodayLevels() + 1);
  });
}

void MyGameInfo::PayLevelAward(float golds) {
  Batch([this, golds] {
    Golds(Golds() + golds);
    AdvanceLevel();
  });
}

// --- what setting a value sets in turn ---

void MyGameInfo::Restyle(void (LevelStyle::*update)()) {
  if (LevelStyle* style = StyleSlot()) (style->*update)();
}

void MyGameInfo::GoldsSet(float value) {
  // The grade goes first, so listeners of UpdataGolds already see the row for the new amount.
  UpdateGrade(value);
  UpdataGolds.Invoke();
}

void MyGameInfo::PlayerLevelSet(int value) {
  // Level 10 puts challenge 2 in state 2; level 11 changes nothing.
  if (value % 5 == 0) SetChallengeLevelState(value / 5, 2);
}

// The new value is already stored when this runs, so AddOne appends the new total. Going from 3 to
// 5 pigs adds 2 to both counts; the 64-bit difference and the clamp keep extreme values from
// overflowing.
void MyGameInfo::MyPigsSet(int value, int before) {
  const long long change = static_cast<long long>(value) - before;
  DayPigs(platform::ClampToInt(DayPigs() + change));
  AllPigs(platform::ClampToInt(AllPigs() + change));
  AddOne();
}

void MyGameInfo::TodayLevelsSet(int value) {
  // Testing for equality counts the day once: with dayLevel 10 the tenth level adds one, the
  // eleventh does not.
  if (value == dayLevel) LoginNum(LoginNum() + 1);
}

// --- keyed values ---

void MyGameInfo::UnlockSkin(std::string_view id) {
  // Skins use the bare id as key, while pins and gangs carry a prefix; changing this would lose
  // the skins already owned.
  Prefs().SetInt(id, 1);
}
bool MyGameInfo::HaveSkin(std::string_view id) const {
  return Prefs().GetInt(id, 0) == 1;
}
void MyGameInfo::UnlockPin(std::string_view id) {
  Prefs().SetInt(Key("pin", id), 1);
}
bool MyGameInfo::HavePin(std::string_view id) const {
  return Prefs().GetInt(Key("pin", id), 0) == 1;
}
void MyGameInfo::UnlockGang(std::string_view id) {
  Prefs().SetInt(Key("Gang", id), 1);
}
bool MyGameInfo::HaveGang(std::string_view id) const {
  return Prefs().GetInt(Key("Gang", id), 0) == 1;
}

int MyGameInfo::GetChallengeLevelState(int level) const {
  return Prefs().GetInt(Key("challengeLevelState", level), 0);
}
void MyGameInfo::SetChallengeLevelState(int level, int state) {
  Prefs().SetInt(Key("challengeLevelState", level), state);
}
std::string MyGameInfo::ChallengeScore(int level) const {
  return Prefs().GetString(Key("challengeScore", level), "0");
}
void MyGameInfo::SetChallengeScore(int level, std::string_view score) {
  Prefs().SetString(Key("challengeScore", level), score);
}

int MyGameInfo::GetAnimNum(int id) const {
  return Prefs().GetInt(Key("anim", id), 0);
}
// Adds one to the stored count; it does not replace it.
void MyGameInfo::SetAnimNum(int id) {
  Prefs().SetInt(Key("anim", id), GetAnimNum(id) + 1);
}
void MyGameInfo::ReduceAnimNum(int id) {
  Prefs().SetInt(Key("anim", id), GetAnimNum(id) - 1);
}

void MyGameInfo::SetWithdrawHistory(std::string_view n, int times) {
  Prefs().SetInt(std::string(n) + "tx", times);
}
int MyGameInfo::GetWithdrawHistory(std::string_view n) const {
  return Prefs().GetInt(std::string(n) + "tx", 0);
}

// --- lookups and day rules ---

const LevelsConfig* MyGameInfo::GetLevelConfig(int level) const {
  return config_.GetLevelConfig(level);
}
const ChallengeLevelsConfig* MyGameInfo::GetChallengeLevelsConfig(int level) const {
  return config_.GetChallengeLevelsConfig(level);
}
const HongBaoConfig* MyGameInfo::GetGradeConfigConfig(int gradeId) const {
  return config_.GetGradeConfigConfig(gradeId);
}

bool MyGameInfo::IsClick(int clickId) {
  const std::string key = Key("click", clickId);
  const platform::DateTime now = platform::Clock::Now();
  // A button never used reads as the minimum date, which is not today, so its first use falls
  // through and is stamped.
  if (IsOneDay(persisted::Read(key.c_str(), platform::DateTime::MinValue()), now)) return true;
  persisted::Write(key.c_str(), now);
  return false;
}

bool MyGameInfo::IsOneDay(platform::DateTime t1, platform::DateTime t2) {
  return t1.Year() == t2.Year() && t1.Month() == t2.Month() && t1.Day() == t2.Day();
}

// --- grading and envelopes ---

void MyGameInfo::UpdateGrade(float gold) {
  // Grade g runs from the g-th bound up to, but not including, the next: 90 lies between 88 and 92
  // and gets grade 4. From 99.5 up no band matches and found stays 8.
  static constexpr std::array<float, 8> kBounds = {0.0f,  77.0f, 83.0f, 88.0f,
                                                   92.0f, 95.0f, 97.0f, 99.5f};
  int found = 8;
  for (int g = 1; g <= 7; ++g) {
    if (gold >= kBounds[static_cast<std::size_t>(g - 1)] &&
        gold < kBounds[static_cast<std::size_t>(g)]) {
      found = g;
      break;
    }
  }
  if (found == grade) return;
  grade = found;
  gradeConfig = GetGradeConfigConfig(grade);
}

float MyGameInfo::GetHongbao() {
  if (gradeConfig == nullptr) {
    platform::Log::Error("红包档位未设置，红包为0");
    return 0.0f;
  }
  platform::Random draw = platform::Random::Fresh();
  const int low = platform::TruncateToInt(gradeConfig->min * 100.0f);
  // The added cent makes max itself reachable: a row of 0.5 to 2 yuan passes 50 and 201, for
  // envelopes of 50 to 200 cents.
  const int high = platform::TruncateToInt(gradeConfig->max * 100.0f + 1.0f);
  return static_cast<float>(draw.Range(low, high)) / 100.0f;
}

// Halves the draw and cuts it to whole cents, 0.25 to 0.12; the floor of 0.01 holds even for a
// draw of one cent or zero.
float MyGameInfo::GetHongbaoHalf() {
  const float h = GetHongbao();
  const float v = static_cast<float>(platform::TruncateToInt(h * 0.5f * 100.0f)) / 100.0f;
  return std::max(v, 0.01f);
}

// --- dividends and pigs ---

void MyGameInfo::InitDividendDate() {
  lastEarnings(static_cast<float>(random.Range(20000, 50000)) / 100.0f);
  dayEarnings(static_cast<float>(random.Range(20000, 50000)) / 100.0f);
  HistoryEarnings(static_cast<float>(random.Range(3000000, 4000000)) / 100.0f);
  AllPigs(random.Range(30, 51));
  DayPigs(random.Range(12, 19));
  PlayerID(random.Range(1000000, 9000000));
  DividendData(today);
  UpdateDividendList();
}

void MyGameInfo::UpdateDividendDate() {
  // The old day's earnings must reach the history and lastEarnings before the new draw replaces
  // them.
  HistoryEarnings(HistoryEarnings() + dayEarnings());
  lastEarnings(dayEarnings());
  dayEarnings(static_cast<float>(random.Range(20000, 50000)) / 100.0f);

  const int m = MyPigs();
  const int oldAll = AllPigs();
  if (m != 0) {
    const float envelope = GetHongbao();
    if (envelope > 0.0f) {
      // Sizes the pool so that the player's share equals the envelope: earnings of 300, 4 pigs and
      // an envelope of 2 give 600 pigs, and 4 of those 600 earn 2.
      AllPigs(platform::TruncateToInt(dayEarnings() * static_cast<float>(m) / envelope));
    } else {
      // A grade row with min 0 can draw an empty envelope; the pool cannot be split by it.
      platform::Log::Warning("分红红包为0，猪总数保持不变");
    }
    DayPigs(platform::ClampToInt(std::llabs(static_cast<long long>(AllPigs()) - oldAll)));
  } else {
    AllPigs(platform::ClampToInt(static_cast<long long>(oldAll) + DayPigs()));
    // With SignNum at least 1 the upper end of the draw below is 7 or more, which keeps it above
    // the lower end of 5.
    if (SignNum() == 0) SignNum(1);
    DayPigs(random.Range(5, platform::ClampToInt(static_cast<long long>(SignNum()) * 7)));
  }

  DividendData(today);
  UpdateDividendList();
  haveFengHong(0);
  TodayLevels(0);
  // LoginNum survives the rollover only when LoginData falls on the day before today.
  if (!IsOneDay(LoginData().AddDays(1), today)) LoginNum(0);
}

void MyGameInfo::UpdateDividendList() {
  std::vector<int> counts;
  std::vector<int> ids;
  std::vector<int> heads;
  const int total = DayPigs();
  const int mine = MyPigs();
  int rest = total;
  haveP = false;
  if (mine > 0) {
    counts.push_back(mine);
    ids.push_back(random.Range(1000000, 9000000));
    heads.push_back(random.Range(1, 21));
    haveP = true;
    rest = platform::ClampToInt(static_cast<long long>(total) - mine);
  }
  while (rest > 0) {
    int d = random.Range(1, rest == INT_MAX ? rest : rest + 1);
    // Caps each drawn part at a tenth: with 100 pigs none exceeds 10. Smaller totals skip the cap,
    // since below 10 it would be zero and rest would stop shrinking.
    if (total > 20 && d > total / 10) d = total / 10;
    counts.push_back(d);
    ids.push_back(random.Range(1000000, 9000000));
    heads.push_back(random.Range(1, 21));
    rest -= d;
    if (counts.size() >= 21) break;
  }
  std::sort(counts.begin(), counts.end(), std::greater<>());
  dividendlist = std::move(counts);
  iDlist = std::move(ids);
  headlist = std::move(heads);
  StoreRanking();
}

void MyGameInfo::AddOne() {
  // Starts from the stored lists, since the members may still be empty in a run that made no
  // rollover.
  dividendlist = RankingList(kFengHongNum);
  iDlist = RankingList(kFengHongId);
  headlist = RankingList(kFengHongHead);
  dividendlist.push_back(MyPigs());
  iDlist.push_back(random.Range(1000000, 9000000));
  headlist.push_back(random.Range(1, 21));
  StoreRanking();
}

std::vector<int> MyGameInfo::RankingList(std::string_view key) const {
  return Objects().GetIntList(key).value_or(std::vector<int>{});
}

void MyGameInfo::StoreRanking() {
  Objects().SetIntList(kFengHongNum, dividendlist);
  Objects().SetIntList(kFengHongId, iDlist);
  Objects().SetIntList(kFengHongHead, headlist);
}

void MyGameInfo::SetLevelStyle(LevelStyle* style) {
  StyleSlot() = style;
}
LevelStyle* MyGameInfo::GetLevelStyle() {
  return StyleSlot();
}
