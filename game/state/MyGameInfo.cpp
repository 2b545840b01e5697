#include "game/state/MyGameInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"

namespace {

LevelStyle*& StyleSlot() {
  static LevelStyle* style = nullptr;
  return style;
}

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

// A float figure truncated toward zero into an int; out-of-range values stop at the ends
// instead of being undefined.
int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

constexpr const char* kGolds = "golds";
constexpr const char* kHintGolds = "hgolds";
constexpr const char* kKeys = "keys";
constexpr const char* kBoxProgress = "boxPro";
constexpr const char* kCurrSkin = "currSkin";
constexpr const char* kCurrPin = "currPin";
constexpr const char* kCurrGang = "currGang";
constexpr const char* kCurrLevel = "currLevel";
constexpr const char* kPlayerLevel = "playerLevel";
constexpr const char* kVibrator = "vibrator";
constexpr const char* kMusic = "music";
constexpr const char* kSound = "sound";
constexpr const char* kFristLogin = "fristLogin";
constexpr const char* kSignNum = "SignNum";
constexpr const char* kSignData = "SignData";
constexpr const char* kCanSigin = "cansignin";
constexpr const char* kFirstLoginData = "FirstLoginData";
constexpr const char* kLuckys = "luckys";
constexpr const char* kPigTimes = "PigTimes";
constexpr const char* kLuckyData = "LuckyData";
constexpr const char* kLastEarnings = "lastEarnings";
constexpr const char* kHistoryEarnings = "HistoryEarnings";
constexpr const char* kDayEarnings = "dayEarnings";
constexpr const char* kAllPigs = "AllPigs";
constexpr const char* kMyPigs = "MyPigs";
constexpr const char* kDayPigs = "DayPigs";
constexpr const char* kDividendData = "DividendData";
constexpr const char* kPlayerID = "PlayerID";
constexpr const char* kHaveFengHong = "haveFengHong";
constexpr const char* kLoginData = "LoginData";
constexpr const char* kTodayLevels = "TodayLevels";
constexpr const char* kLoginNum = "LoginNum";

}  // namespace

MyGameInfo::MyGameInfo()
    : ropeColors{Rgb(250, 129, 18), Rgb(254, 195, 51), Rgb(52, 255, 255), Rgb(250, 21, 0),
                 Rgb(0, 128, 159),  Rgb(58, 174, 188), Rgb(24, 64, 221)},
      random(platform::Random::Fresh()),
      today(platform::Clock::Now()) {}

store::Preferences& MyGameInfo::Prefs() {
  return store::SaveFile::Default().Prefs();
}
store::ObjectStore& MyGameInfo::Objects() {
  return store::SaveFile::Default().Objects();
}

platform::DateTime MyGameInfo::ReadDate(const char* key) const {
  if (!Prefs().HasKey(key)) return platform::DateTime::MinValue();
  const std::string text = Prefs().GetString(key, platform::DateTime::MinValue().ToString());
  if (const auto date = platform::DateTime::Parse(text)) return *date;
  platform::Log::Warning(std::string("日期无法解析，按最小日期处理：") + key + " = \"" + text +
                         "\"");
  return platform::DateTime::MinValue();
}

void MyGameInfo::WriteDate(const char* key, platform::DateTime value) {
  Prefs().SetString(key, value.ToString());
}

// --- start-up ---

void MyGameInfo::OnInit() {
  // Loaded once for the record's life: a reloaded scene runs this again, and the grade, the
  // session and the challenge screens keep pointers to rows of these tables.
  if (!config_.Loaded()) config_.LoadAll(maxLevel);
  UnlockGang("0");
  UnlockSkin("0");
  UnlockPin("0");
  Golds(Golds());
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

// --- persisted properties ---

float MyGameInfo::Golds() const {
  return Prefs().GetFloat(kGolds, 0.0f);
}
void MyGameInfo::Golds(float value) {
  Prefs().SetFloat(kGolds, value);
  UpdateGrade(value);
  UpdataGolds.Invoke();
}

int MyGameInfo::HintGolds() const {
  return Prefs().GetInt(kHintGolds, 0);
}
void MyGameInfo::HintGolds(int value) {
  Prefs().SetInt(kHintGolds, value);
}

int MyGameInfo::keys() const {
  return Prefs().GetInt(kKeys, 0);
}
void MyGameInfo::keys(int value) {
  Prefs().SetInt(kKeys, value);
}

int MyGameInfo::BoxProgress() const {
  return Prefs().GetInt(kBoxProgress, 0);
}
void MyGameInfo::BoxProgress(int value) {
  Prefs().SetInt(kBoxProgress, value);
}

int MyGameInfo::currSkin() const {
  return Prefs().GetInt(kCurrSkin, 0);
}
void MyGameInfo::currSkin(int value) {
  Prefs().SetInt(kCurrSkin, value);
  if (LevelStyle* style = StyleSlot()) style->UpdataSkin();
}

int MyGameInfo::currPin() const {
  return Prefs().GetInt(kCurrPin, 0);
}
void MyGameInfo::currPin(int value) {
  Prefs().SetInt(kCurrPin, value);
  if (LevelStyle* style = StyleSlot()) style->UpdataPin();
}

int MyGameInfo::currGang() const {
  return Prefs().GetInt(kCurrGang, 0);
}
void MyGameInfo::currGang(int value) {
  Prefs().SetInt(kCurrGang, value);
  if (LevelStyle* style = StyleSlot()) style->UpdataGang();
}

int MyGameInfo::currLevel() const {
  return Prefs().GetInt(kCurrLevel, 1);
}
void MyGameInfo::currLevel(int value) {
  Prefs().SetInt(kCurrLevel, value);
}

int MyGameInfo::playerLevel() const {
  return Prefs().GetInt(kPlayerLevel, 1);
}
void MyGameInfo::playerLevel(int value) {
  Prefs().SetInt(kPlayerLevel, value);
  if (value % 5 == 0) SetChallengeLevelState(value / 5, 2);
}

int MyGameInfo::IsVibrator() const {
  return Prefs().GetInt(kVibrator, 0);
}
void MyGameInfo::IsVibrator(int value) {
  Prefs().SetInt(kVibrator, value);
}

int MyGameInfo::music() const {
  return Prefs().GetInt(kMusic, 1);
}
void MyGameInfo::music(int value) {
  Prefs().SetInt(kMusic, value);
}

int MyGameInfo::sound() const {
  return Prefs().GetInt(kSound, 1);
}
void MyGameInfo::sound(int value) {
  Prefs().SetInt(kSound, value);
}

int MyGameInfo::IsFristLogin() const {
  return Prefs().GetInt(kFristLogin, 0);
}
void MyGameInfo::IsFristLogin(int value) {
  Prefs().SetInt(kFristLogin, value);
}

int MyGameInfo::SignNum() const {
  return Prefs().GetInt(kSignNum, 0);
}
void MyGameInfo::SignNum(int value) {
  Prefs().SetInt(kSignNum, value);
}

platform::DateTime MyGameInfo::SignData() const {
  return ReadDate(kSignData);
}
void MyGameInfo::SignData(platform::DateTime value) {
  WriteDate(kSignData, value);
}

int MyGameInfo::canSigin() const {
  return Prefs().GetInt(kCanSigin, 0);
}
void MyGameInfo::canSigin(int value) {
  Prefs().SetInt(kCanSigin, value);
}

platform::DateTime MyGameInfo::FirstLoginData() const {
  return ReadDate(kFirstLoginData);
}
void MyGameInfo::FirstLoginData(platform::DateTime value) {
  WriteDate(kFirstLoginData, value);
}

int MyGameInfo::LuckyTimes() const {
  return Prefs().GetInt(kLuckys, 0);
}
void MyGameInfo::LuckyTimes(int value) {
  Prefs().SetInt(kLuckys, value);
}

int MyGameInfo::PigTimes() const {
  return Prefs().GetInt(kPigTimes, 15);
}
void MyGameInfo::PigTimes(int value) {
  Prefs().SetInt(kPigTimes, value);
}

platform::DateTime MyGameInfo::LuckyData() const {
  return ReadDate(kLuckyData);
}
void MyGameInfo::LuckyData(platform::DateTime value) {
  WriteDate(kLuckyData, value);
}

float MyGameInfo::lastEarnings() const {
  return Prefs().GetFloat(kLastEarnings, 0.0f);
}
void MyGameInfo::lastEarnings(float value) {
  Prefs().SetFloat(kLastEarnings, value);
}

float MyGameInfo::HistoryEarnings() const {
  return Prefs().GetFloat(kHistoryEarnings, 0.0f);
}
void MyGameInfo::HistoryEarnings(float value) {
  Prefs().SetFloat(kHistoryEarnings, value);
}

float MyGameInfo::dayEarnings() const {
  return Prefs().GetFloat(kDayEarnings, 0.0f);
}
void MyGameInfo::dayEarnings(float value) {
  Prefs().SetFloat(kDayEarnings, value);
}

int MyGameInfo::AllPigs() const {
  return Prefs().GetInt(kAllPigs, 0);
}
void MyGameInfo::AllPigs(int value) {
  Prefs().SetInt(kAllPigs, value);
}

int MyGameInfo::MyPigs() const {
  return Prefs().GetInt(kMyPigs, 0);
}
void MyGameInfo::MyPigs(int value) {
  const long long change = static_cast<long long>(value) - MyPigs();
  DayPigs(ClampToInt(DayPigs() + change));
  AllPigs(ClampToInt(AllPigs() + change));
  Prefs().SetInt(kMyPigs, value);
  AddOne();
}

int MyGameInfo::DayPigs() const {
  return Prefs().GetInt(kDayPigs, 0);
}
void MyGameInfo::DayPigs(int value) {
  Prefs().SetInt(kDayPigs, value);
}

platform::DateTime MyGameInfo::DividendData() const {
  return ReadDate(kDividendData);
}
void MyGameInfo::DividendData(platform::DateTime value) {
  WriteDate(kDividendData, value);
}

int MyGameInfo::PlayerID() const {
  return Prefs().GetInt(kPlayerID, 0);
}
void MyGameInfo::PlayerID(int value) {
  Prefs().SetInt(kPlayerID, value);
}

int MyGameInfo::haveFengHong() const {
  return Prefs().GetInt(kHaveFengHong, 0);
}
void MyGameInfo::haveFengHong(int value) {
  Prefs().SetInt(kHaveFengHong, value);
}

platform::DateTime MyGameInfo::LoginData() const {
  return ReadDate(kLoginData);
}
void MyGameInfo::LoginData(platform::DateTime value) {
  WriteDate(kLoginData, value);
}

int MyGameInfo::TodayLevels() const {
  return Prefs().GetInt(kTodayLevels, 0);
}
void MyGameInfo::TodayLevels(int value) {
  Prefs().SetInt(kTodayLevels, value);
  if (value == dayLevel) LoginNum(LoginNum() + 1);
}

int MyGameInfo::LoginNum() const {
  return Prefs().GetInt(kLoginNum, 0);
}
void MyGameInfo::LoginNum(int value) {
  Prefs().SetInt(kLoginNum, value);
}

// --- keyed values ---

void MyGameInfo::UnlockSkin(std::string_view id) {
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
  if (IsOneDay(ReadDate(key.c_str()), now)) return true;
  WriteDate(key.c_str(), now);
  return false;
}

bool MyGameInfo::IsOneDay(platform::DateTime t1, platform::DateTime t2) {
  return t1.Year() == t2.Year() && t1.Month() == t2.Month() && t1.Day() == t2.Day();
}

// --- grading and envelopes ---

void MyGameInfo::UpdateGrade(float gold) {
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
  const int low = TruncateToInt(gradeConfig->min * 100.0f);
  const int high = TruncateToInt(gradeConfig->max * 100.0f + 1.0f);
  return static_cast<float>(draw.Range(low, high)) / 100.0f;
}

float MyGameInfo::GetHongbaoHalf() {
  const float h = GetHongbao();
  const float v = static_cast<float>(TruncateToInt(h * 0.5f * 100.0f)) / 100.0f;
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
  HistoryEarnings(HistoryEarnings() + dayEarnings());
  lastEarnings(dayEarnings());
  dayEarnings(static_cast<float>(random.Range(20000, 50000)) / 100.0f);

  const int m = MyPigs();
  const int oldAll = AllPigs();
  if (m != 0) {
    const float envelope = GetHongbao();
    if (envelope > 0.0f) {
      AllPigs(TruncateToInt(dayEarnings() * static_cast<float>(m) / envelope));
    } else {
      // A grade row with min 0 can draw an empty envelope; the pool cannot be split by it.
      platform::Log::Warning("分红红包为0，猪总数保持不变");
    }
    DayPigs(ClampToInt(std::llabs(static_cast<long long>(AllPigs()) - oldAll)));
  } else {
    AllPigs(ClampToInt(static_cast<long long>(oldAll) + DayPigs()));
    if (SignNum() == 0) SignNum(1);
    DayPigs(random.Range(5, ClampToInt(static_cast<long long>(SignNum()) * 7)));
  }

  DividendData(today);
  UpdateDividendList();
  haveFengHong(0);
  TodayLevels(0);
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
    rest = ClampToInt(static_cast<long long>(total) - mine);
  }
  while (rest > 0) {
    int d = random.Range(1, rest == INT_MAX ? rest : rest + 1);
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
