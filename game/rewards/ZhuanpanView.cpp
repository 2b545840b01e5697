/*
 * Runs the lucky wheel: the sector is drawn first, and the wheel then turns to it. OnFree spins at
 * once, OnVideo after its ad; both pass DrawPrize's sector to Spin, which charges the spin, starts
 * the turn and calls Settle at its end. The spin count, last spin time and pig countdown live in
 * MyGameInfo, so they outlast the view. WindowReset must run before Check, which derives the texts
 * and the button on offer from that count.
 */
#include "game/rewards/ZhuanpanView.h"

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(ZhuanpanView);

namespace {

constexpr int kNoon = 12 * 60;
constexpr int kEvening = 18 * 60;

// Seconds are dropped, so 12:00:59 is still minute 720 and belongs to the morning window.
int MinuteOfDay(platform::DateTime t) {
  return t.Hour() * 60 + t.Minute();
}

int PickOf(int r, int first, int second) {
  return r == 1 ? first : second;
}

}  // namespace

ZhuanpanView::SpinDraw ZhuanpanView::Draw(platform::Random& draw) {
  // Both ends count: the odds are the stated ones in 100.
  const int a = draw.Range(0, 100);
  // The upper end is left out, so r is 1 or 2 and picks between the two sectors with the same
  // prize.
  return {a, draw.Range(1, 3)};
}

// The top grade is tested first, so it gets an empty sector even when the pig countdown stands at
// 1. Below it, a from 0 to 20 wins an envelope, 21 values in 100: a 20 with r 2 gives sector 4, a
// 21 with r 2 gives the empty sector 3.
int ZhuanpanView::FreePrize(int grade, int pigTimes, int a, int r) {
  if (grade == kTopGrade) return PickOf(r, 0, 3);
  if (pigTimes == 1) return 2;
  return a <= 20 ? PickOf(r, 1, 4) : PickOf(r, 0, 3);
}

// Below the top grade a video spin always wins something: a of 0 or 1 gives a pig, 2 in 100, and
// the rest an envelope.
int ZhuanpanView::VideoPrize(int grade, int pigTimes, int a, int r) {
  if (grade == kTopGrade) return PickOf(r, 0, 3);
  if (pigTimes == 1) return 2;
  return a <= 1 ? PickOf(r, 2, 5) : PickOf(r, 1, 4);
}

// A last spin at 11:50 keeps its count at 12:00, minute 720, and loses it at 12:01. After 18:00
// only a new day resets the count.
bool ZhuanpanView::WindowResets(platform::DateTime last, platform::DateTime now) {
  if (!MyGameInfo::IsOneDay(last, now)) return true;
  const int lastMinute = MinuteOfDay(last);
  const int nowMinute = MinuteOfDay(now);
  if (lastMinute > kEvening) return false;
  if (lastMinute > kNoon) return nowMinute > kEvening;
  return nowMinute > kNoon;
}

void ZhuanpanView::OnInit() {
  UiBase::OnInit();
  Btn("btnVideo").onClick.Add([this] { OnVideo(); });
  Btn("btnFree").onClick.Add([this] { OnFree(); });
  Btn("btnBack").onClick.Add([this] { OnBack(); });
  pan = &Get("pan");
  Tion("t0").Play(-1, 0.0f);
}

void ZhuanpanView::OnShown() {
  UiBase::OnShown();
  WindowReset();
  Check();
  // Check greys the buttons but never revives them, so a view shown again in a new window needs
  // this to become playable.
  if (MyGameInfo::Instance().LuckyTimes() < kSpinsPerWindow) {
    for (const char* name : {"btnVideo", "btnFree"}) {
      Btn(name).SetTouchable(true);
      Btn(name).SetGrayed(false);
    }
  }
  Tion("t0").Play(-1, 0.0f);
}

void ZhuanpanView::WindowReset() {
  MyGameInfo& info = MyGameInfo::Instance();
  // The last spin was stamped with the live clock, so it is compared with the live clock's
  // day: the moment the app started would reset the count at every show after midnight.
  if (WindowResets(info.LuckyData(), platform::Clock::Now())) info.LuckyTimes(0);
}

void ZhuanpanView::Check() {
  MyGameInfo& info = MyGameInfo::Instance();
  const int used = info.LuckyTimes();
  Txt("txtTimes").SetText(std::to_string(kSpinsPerWindow - used));
  Txt("txtTimes2").SetText(std::to_string(info.PigTimes()));
  // Even counts offer the free spin, odd ones the video. At 10 used the free button is the one
  // visible, greyed.
  const bool videoTurn = used % 2 != 0;
  Btn("btnVideo").SetVisible(videoTurn);
  Btn("btnFree").SetVisible(!videoTurn);
  if (used >= kSpinsPerWindow) {
    for (const char* name : {"btnVideo", "btnFree"}) {
      Btn(name).SetTouchable(false);
      Btn(name).SetGrayed(true);
    }
  }
}

int ZhuanpanView::DrawPrize(bool video) const {
  const MyGameInfo& info = MyGameInfo::Instance();
  platform::Random fresh = platform::Random::Fresh();
  const SpinDraw d = Draw(fresh);
  // Without a grade configuration the grade is 0, which uses the ordinary odds.
  const int grade = info.gradeConfig != nullptr ? info.gradeConfig->id : 0;
  return video ? VideoPrize(grade, info.PigTimes(), d.a, d.r)
               : FreePrize(grade, info.PigTimes(), d.a, d.r);
}

void ZhuanpanView::SetSpinButtonsTouchable(bool touchable) {
  for (const char* name : {"btnVideo", "btnFree", "btnBack"})
    Btn(name).SetTouchable(touchable);
}

// Takes a sector already drawn, so DrawPrize saw the pig countdown before it drops here: a value
// of 1 forces the pig on this very spin.
void ZhuanpanView::Spin(int n) {
  SetSpinButtonsTouchable(false);
  MyGameInfo& info = MyGameInfo::Instance();
  info.LuckyData(platform::Clock::Now());
  info.LuckyTimes(info.LuckyTimes() + 1);
  info.PigTimes(info.PigTimes() - 1);
  // TurnFor gives an absolute angle, so the wheel must start from 0. Sector 4 turns to 2040
  // degrees, five full turns and 240 degrees.
  pan->SetRotation(0.0f);
  Check();
  uikit::TweenRotate(*pan, TurnFor(n), kSpinSeconds).OnComplete([this, n, life = Life()] {
    if (!life.expired()) Settle(n);
  });
}

void ZhuanpanView::OnFree() {
  Spin(DrawPrize(false));
  AdControl::Instance().SendClickEvent(AdIds::kFreeSpin);
}

void ZhuanpanView::OnVideo() {
  // The prize is drawn in the callback, so the spin is charged there and not when the button is
  // pressed.
  AdControl::Instance().ShowRwAd(AdIds::kSpcjVideo, [this, life = Life()] {
    if (!life.expired()) Spin(DrawPrize(true));
  });
  AdControl::Instance().SendClickEvent(AdIds::kVideoSpin);
}

void ZhuanpanView::Settle(int n) {
  MyGameInfo& info = MyGameInfo::Instance();
  UiManager& ui = UiManager::Instance();
  switch (n) {
    case 1:
    case 4:
      info.currHongbaoType = 4;
      info.currHongbao = info.GetHongbao();
      ui.ShowWind("ObtainView");
      // Tells ObtainView to bring the player back to the wheel when its close button is used.
      info.isPan = true;
      DoHideAnimation();
      break;
    case 2:
    case 5:
      ui.ShowWind("AcquirePigView");
      DoHideAnimation();
      break;
    default:
      break;
  }
  // Spin disabled it and OnShown does not restore it, so it has to be enabled for every sector,
  // including those that close the view.
  Btn("btnBack").SetTouchable(true);
  // Past the window's last spin the spin buttons stay greyed and untouchable, or a spin that
  // lands on nothing would open an eleventh.
  const bool spinsLeft = info.LuckyTimes() < kSpinsPerWindow;
  Btn("btnVideo").SetTouchable(spinsLeft);
  Btn("btnFree").SetTouchable(spinsLeft);
}

void ZhuanpanView::OnBack() {
  UiManager::Instance().ShowWind("MainView");
  DoHideAnimation();
}
