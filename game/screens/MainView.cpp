/*
 * Runs the home screen: its buttons lead to the other windows, and OnShown refreshes every label,
 * red dot and timer from MyGameInfo and the session. Ad, failure, step and challenge events are
 * subscribed at each showing and dropped by the hide animation, while the Golds event stays
 * subscribed until the view is destroyed. The ticker and the pulse start at each showing, and the
 * ticker starts over after an ad closes. The red-rain button follows a cooldown measured from the
 * stored time of its last video.
 */
#include "game/screens/MainView.h"

#include "game/screens/BoxView.h"

#include <algorithm>

#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/screens/ScreenText.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/tween/TweenEngine.h"

RG_UI_CLASS(MainView);

namespace {

// Compares calendar dates, not elapsed time: 23:59 and 00:01 two minutes later are different days.
bool SameDay(platform::DateTime a, platform::DateTime b) {
  return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

}  // namespace

// The Golds subscription is removed here because Unsubscribe leaves it alone. The source is
// compared with the live instance first, as it may be gone already.
MainView::~MainView() {
  Unsubscribe();
  if (goldsSource_ != nullptr && MyGameInfo::HasInstance() &&
      &MyGameInfo::Instance() == goldsSource_)
    goldsSource_->UpdataGolds.RemoveOwner(this);
}

void MainView::OnInit() {
  UiBase::OnInit();
  Btn("btnStart").onClick.Add([this] { OnStart(); });
  Btn("btnSignIn").onTouchBegin.Add([this] { OnSignIn(); });
  Btn("btnTixian").onClick.Add([this] { OnTixian(); });
  Btn("btnLucky").onClick.Add([this] { OnLucky(); });
  Btn("btnPig").onClick.Add([this] { OnPig(); });
  Btn("btnHongbaoyu").onClick.Add([this] { OnHongbaoyu(); });
  Btn("btnDividend").onClick.Add([this] { OnDividend(); });
  Btn("btnSetting").onClick.Add([this] { OnSetting(); });
  Btn("btnMore").onClick.Add([this] { ShowMore(!Get("groupMore").Visible()); });
  Btn("btnShop").onClick.Add([this] { OnShop(); });
  Btn("btnChallenge").onClick.Add([this] { OnChallenge(); });
  Btn("btnBox").onClick.Add([this] { OnBox(); });
  // Read before the ticker has moved the label; OnShown puts every row back to this place.
  pos = Txt("txt1").Position();
}

void MainView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& session = MyGameManager::Instance();
  // The main screen is back: nothing waits behind it to be advanced.
  info.levelAwaitsNext = false;
  info.levelAdvanced = false;

  if (session.levelConfig != nullptr)
    Txt("txtLevel").SetText(std::to_string(session.levelConfig->havePig + 1));
  Txt("btnTixian.txtGold").SetText(screens::Money(info.Golds()));
  const std::string earnings = platform::FormatTwoDecimals(info.dayEarnings());
  Txt("txtFenhong").SetText(screens::Part(earnings, 0, 3));
  Txt("txtFenhong2").SetText(screens::Part(earnings, 4, 2));

  // Clears what an earlier showing may have left, so each event has one handler.
  Unsubscribe();
  adCloseSource_ = &AndroidControl::Instance();
  adCloseSource_->OnAdClose.Add(this, &MainView::OnAdClose);
  failSource_ = &session;
  failSource_->OnFail.Add(this, &MainView::OnLevelFail);
  failSource_->OnSteps.Add(this, &MainView::ShowCurrLevel);
  failSource_->OnchallengeLevel.Add(this, &MainView::OnChallengeLoaded);
  ShowCurrLevel();
  ShowMore(false);

  // An interrupted ticker can leave rows part of the way along, so all of them go back to the
  // start before it plays again.
  for (int n = 1; n <= kTickerRows; ++n)
    Txt("txt" + std::to_string(n)).SetPosition(pos);
  StartTicker();
  PlayPulse();

  // On level 1 OnStart opens the game and drops the subscriptions made above, yet the rest of this
  // method still runs, so nothing below may count on them.
  if (info.currLevel() == 1) OnStart();

  // Opens the dividend once on a new day for a player who has pigs and has not had it yet. The
  // amount and the flag are set before ObtainView shows, so it can read them.
  if (!SameDay(info.today, info.LoginData()) && info.MyPigs() > 0 && info.haveFengHong() == 0) {
    info.currHongbao = info.GetHongbaoHalf();
    info.isFengHong = true;
    UiManager::Instance().ShowWind("ObtainView");
    info.haveFengHong(1);
  }
  Get("imgRedHint").SetVisible(info.canSigin() == 0);
  // Must come after the day test above, which would otherwise compare today with itself.
  info.LoginData(info.today);
  Get("imgRedHint2").SetVisible(info.LuckyTimes() < 10);

  // The subscription outlives a hide, so it is added only when the source changes; adding it at
  // each showing would pile up handlers.
  if (goldsSource_ != &info) {
    goldsSource_ = &info;
    info.UpdataGolds.Add(this, &MainView::UpdataGolds);
  }

  // The red dot needs at least one of each part 1 to 5; a single missing part hides it.
  bool allParts = true;
  for (int id = 1; id <= 5; ++id)
    allParts = allParts && info.GetAnimNum(id) > 0;
  Get("imgRedHint3").SetVisible(allParts);

  Get("groupFengHong").SetVisible(false);
  Get("groupTixian").SetVisible(true);
  // Equal levels still leave one to finish: 10 and 10 gives 0 + 1 = 1.
  if (info.taskLevel >= info.playerLevel()) {
    Txt("txttixian")
        .SetText(std::to_string(info.taskLevel - info.playerLevel() + 1) + "关后可提现!");
  } else if (info.GetWithdrawHistory("1") == 1) {
    Get("groupFengHong").SetVisible(true);
    Get("groupTixian").SetVisible(false);
  } else {
    Txt("txttixian").SetText("有0.3元可提现！");
  }

  CheckRainCooldown();
}

void MainView::DoHideAnimation() {
  UiBase::DoHideAnimation();
  Unsubscribe();
}

// Each source is used only while it is still the live instance. Both pointers end up null, so
// calling this twice in a row does no harm.
void MainView::Unsubscribe() {
  if (adCloseSource_ != nullptr && AndroidControl::HasInstance() &&
      &AndroidControl::Instance() == adCloseSource_)
    adCloseSource_->OnAdClose.Remove(this, &MainView::OnAdClose);
  if (failSource_ != nullptr && MyGameManager::HasInstance() &&
      &MyGameManager::Instance() == failSource_) {
    failSource_->OnFail.RemoveOwner(this);
    failSource_->OnSteps.RemoveOwner(this);
    failSource_->OnchallengeLevel.RemoveOwner(this);
  }
  adCloseSource_ = nullptr;
  failSource_ = nullptr;
}

void MainView::OnStart() {
  UiManager::Instance().ShowWind("GameView");
  DoHideAnimation();
  AdControl::Instance().SendEvent(AdIds::kLevelstart,
                                  std::to_string(MyGameInfo::Instance().currLevel()));
}

void MainView::OnSignIn() {
  AdControl::Instance().SendClickEvent(AdIds::kSignInButton);
  UiManager::Instance().ShowWind("SignInView");
  Get("imgRedHint").SetVisible(false);
}

void MainView::OnTixian() {
  AdControl::Instance().SendClickEvent(AdIds::kWithdrawButton);
  UiManager::Instance().ShowWind("WithdrawView");
}

void MainView::OnLucky() {
  AdControl::Instance().SendClickEvent(AdIds::kLuckyWheelButton);
  UiManager::Instance().ShowWind("ZhuanpanView");
  DoHideAnimation();
}

void MainView::OnPig() {
  AdControl::Instance().SendClickEvent(AdIds::kPigButton);
  UiManager::Instance().ShowWind("CompoundView");
  DoHideAnimation();
}

void MainView::OnHongbaoyu() {
  AdControl::Instance().SendClickEvent(AdIds::kRedRainButton);
  const auto life = Life();
  AdControl::Instance().ShowRwAd(AdIds::kHbyVideo, [this, life] {
    if (life.expired()) return;
    // The time is stored before the cooldown check, which then finds almost nothing elapsed and
    // locks the button.
    MyGameInfo::Instance().HongBaoYuData = platform::Clock::Now();
    CheckRainCooldown();
    UiManager::Instance().ShowWind("HongBaoRainView");
  });
}

void MainView::OnDividend() {
  UiManager::Instance().ShowWind("DividendView");
}

void MainView::OnSetting() {
  UiManager::Instance().ShowWind("SettingsView");
}

void MainView::ShowMore(bool shown) {
  Get("groupMore").SetVisible(shown);
}

void MainView::OnShop() {
  ShowMore(false);
  UiManager::Instance().ShowWind("ShopView");
}

void MainView::OnChallenge() {
  ShowMore(false);
  UiManager::Instance().ShowWind("ChallengeView");
}

void MainView::OnBox() {
  ShowMore(false);
  // Set before BoxView opens, because the flag decides where leaving that screen leads.
  BoxView::openedFromHome = true;
  UiManager::Instance().ShowWind("BoxView");
  DoHideAnimation();
}

// A step challenge shows the steps left, another challenge its number, and a normal level the
// player's level. The row counts only while isChallengeLevel is set. Steps below zero are shown as
// 0.
void MainView::ShowCurrLevel() {
  const MyGameManager& session = MyGameManager::Instance();
  const ChallengeLevelsConfig* challenge =
      session.isChallengeLevel ? session.challengeLevelConfig : nullptr;
  const bool stepChallenge = challenge != nullptr && challenge->challengeType == 1;
  Get("txtSteps").SetVisible(stepChallenge);
  Get("txtCurrLevel").SetVisible(!stepChallenge);
  if (stepChallenge) {
    Txt("txtSteps").SetText("剩余" + std::to_string(std::max(session.steps, 0)) + "步");
  } else if (challenge != nullptr) {
    Txt("txtCurrLevel").SetText("挑战" + std::to_string(challenge->level));
  } else {
    Txt("txtCurrLevel").SetText("第" + std::to_string(MyGameInfo::Instance().playerLevel()) + "关");
  }
}

void MainView::OnChallengeLoaded(const ChallengeLevelsConfig&) {
  ShowCurrLevel();
}

void MainView::UpdataGolds() {
  Txt("btnTixian.txtGold").SetText(screens::Money(MyGameInfo::Instance().Golds()));
}

// Rows still playing are stopped first, so that all of them start again together with their proper
// spacing.
void MainView::OnAdClose() {
  for (int j = 0; j < kTickerRows; ++j) {
    uikit::Transition& t = Tion("t" + std::to_string(j));
    if (t.IsPlaying()) t.Stop();
  }
  StartTicker();
}

void MainView::OnLevelFail() {
  MyGameInfo& info = MyGameInfo::Instance();
  MyGameManager& session = MyGameManager::Instance();
  if (session.challengeLevelConfig != nullptr) {
    const int level = session.challengeLevelConfig->level;
    // A won challenge that is replayed and lost stays won; any other state becomes failed.
    if (info.GetChallengeLevelState(level) != 1) info.SetChallengeLevelState(level, -1);
  } else {
    platform::Log::Warning("关卡失败，但没有挑战关卡配置");
  }
  UiManager::Instance().ShowWind("FailView");
  session.SetHandle();
}

// Both numbers are random draws, the amount from lis, so no player's data enters the line. lis
// must not be empty, as the draw indexes it directly.
std::string MainView::TickerLine() {
  const int id = random.Range(1000000, 9000000);
  const int amount = lis[static_cast<std::size_t>(random.Range(0, static_cast<int>(lis.size())))];
  return "恭喜ID:" + std::to_string(id) + "成功提现" + std::to_string(amount) + "元";
}

// There is no hour part: 125 gives 02:05, and 3600 gives 60:00.
std::string MainView::CountdownText(int seconds) {
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(seconds / 60) + ":" + two(seconds % 60);
}

// Row j pairs transition t(j) with label txt(j + 1). Row 0 starts at once and row 2 after two
// staggers; the -1 repeats each row without end.
void MainView::StartTicker() {
  for (int j = 0; j < kTickerRows; ++j) {
    Tion("t" + std::to_string(j)).Play(-1, static_cast<float>(j) * kTickerStagger);
    Txt("txt" + std::to_string(j + 1)).SetText(TickerLine());
  }
}

// Starts itself again from its own completion, which makes the pulse endless.
void MainView::PlayPulse() {
  Tion("t6").Play([this] { PlayPulse(); });
}

// The countdown and the red dot exclude each other, so all four parts are switched together.
void MainView::SetRainAvailable(bool available) {
  Get("btnHongbaoyu").SetTouchable(available);
  Get("imgRedHint4").SetVisible(available);
  Get("txtHbTime").SetVisible(!available);
  Get("n48").SetVisible(!available);
}

void MainView::CheckRainCooldown() {
  const double elapsed =
      (platform::Clock::Now() - MyGameInfo::Instance().HongBaoYuData).TotalSeconds();
  if (elapsed >= kRainCooldownSeconds) {
    SetRainAvailable(true);
    return;
  }
  SetRainAvailable(false);
  // The cast drops the fraction: 90.7 seconds left counts down from 90.
  const int left = static_cast<int>(kRainCooldownSeconds - elapsed);
  auto value = std::make_shared<int>(left);
  Txt("txtHbTime").SetText(CountdownText(left));
  // Falling linearly to 0 over as many seconds as the value holds takes one off per second;
  // another easing would make the clock run unevenly. Unscaled time keeps it true when the game's
  // time scale changes.
  tween::To<int>([value] { return *value; }, [value](int v) { *value = v; }, 0,
                 static_cast<float>(left))
      .SetEase(tween::Ease::Linear)
      .SetUnscaled()
      .SetLink(Life())
      .OnUpdate([this, value] { Txt("txtHbTime").SetText(CountdownText(*value)); })
      .OnComplete([this] { SetRainAvailable(true); });
}
