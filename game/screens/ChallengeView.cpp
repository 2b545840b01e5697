/*
 * Turns each challenge's stored state and config row into one list item, and starts the challenge
 * from the button that item shows. OnShown sets the item count, which has OnItemRender draw every
 * index; the render shows one group and binds its button to the challenge number. The three ways
 * in all end with LoadChallengeLevel and OnClose, and differ in what comes first: a charge, a
 * video or nothing. The hint's timer runs on after a press, so a new shortage and OnClose both
 * kill it.
 */
#include "game/screens/ChallengeView.h"

#include <memory>

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/tween/TweenEngine.h"

RG_UI_CLASS(ChallengeView);

namespace {

// Per challenge number: the item's stored states.
constexpr int kLocked = 0;
// The values follow no order of progress (open is 2, won is 1), so test them for equality, not
// with less-than. MainView::OnLevelFail uses the same 1 and -1 as bare numbers.
constexpr int kOpen = 2;
constexpr int kFailed = -1;
constexpr int kWon = 1;

// Throws the same UiError whether the item is no component, the path finds nothing or the child
// has another type, so callers can use the reference unchecked.
template <typename T = uikit::Object>
T& ItemChild(uikit::Object& item, std::string_view name) {
  auto* row = dynamic_cast<uikit::Component*>(&item);
  T* child = row == nullptr ? nullptr : dynamic_cast<T*>(row->GetChildByPath(name));
  if (child == nullptr)
    throw UiError("窗口[ChallengeView]的列表项没有名为[" + std::string(name) + "]的子对象");
  return *child;
}

}  // namespace

void ChallengeView::OnInit() {
  UiBase::OnInit();
  Btn("btnClose").onClick.Add([this] { OnClose(); });
  list = &Lst("list");
  list->itemRenderer = [this](int index, uikit::Object& item) { OnItemRender(index, item); };
}

void ChallengeView::OnShown() {
  UiBase::OnShown();
  list->SetNumItems(kChallenges);  // every item is drawn again, with the states stored now
  Txt("txtHint").SetVisible(false);
}

void ChallengeView::OnItemRender(int index, uikit::Object& item) {
  const int n = index + 1;
  const MyGameInfo& info = MyGameInfo::Instance();
  const int s = info.GetChallengeLevelState(n);
  const char* groups[] = {"groupWin", "groupFail", "groupNot", "groupLock"};
  // Compares through string_view, since == on two char pointers would compare addresses rather
  // than text.
  const auto showOnly = [&](const char* shown) {
    for (const char* g : groups)
      ItemChild(item, g).SetVisible(shown != nullptr && std::string_view(g) == shown);
  };
  // Done before the locked return too, so an item that is redrawn as locked keeps no earlier
  // handler.
  for (const char* b : {"btnRertry", "btnChallenge", "btnAgain"})
    ItemChild<uikit::Button>(item, b).onClick.Clear();

  const ChallengeLevelsConfig* row = info.GetChallengeLevelsConfig(n);
  if (s == kLocked || row == nullptr) {
    // A number without a row cannot be played: it stays shown as locked.
    showOnly("groupLock");
    ItemChild<uikit::TextField>(item, "txtLock").SetText("到达关卡" + std::to_string(n * 10));
    ItemChild<uikit::TextField>(item, "txtType").SetText("挑战");
    return;
  }
  ItemChild<uikit::TextField>(item, "txtType").SetText(row->challengeType != 0 ? "步数" : "时间");
  switch (s) {
    case kFailed:
      showOnly("groupFail");
      ItemChild<uikit::TextField>(item, "txtAward").SetText(std::to_string(row->newresult));
      ItemChild<uikit::Button>(item, "btnRertry").onClick.Add([this, n] { OnRetry(n); });
      break;
    case kOpen:
      showOnly("groupNot");
      ItemChild<uikit::TextField>(item, "txtAward2").SetText(std::to_string(row->newresult));
      ItemChild<uikit::TextField>(item, "txtCost").SetText(std::to_string(row->cost));
      ItemChild<uikit::Button>(item, "btnChallenge").onClick.Add([this, n] { OnChallenge(n); });
      break;
    case kWon:
      showOnly("groupWin");
      ItemChild<uikit::TextField>(item, "txtScore").SetText(info.ChallengeScore(n));
      ItemChild<uikit::Button>(item, "btnAgain").onClick.Add([this, n] { OnAgain(n); });
      break;
    default:
      break;
  }
}

void ChallengeView::OnChallenge(int n) {
  MyGameInfo& info = MyGameInfo::Instance();
  const ChallengeLevelsConfig* row = info.GetChallengeLevelsConfig(n);
  if (row == nullptr) return;
  // Having exactly the price is enough: 50 Golds against a cost of 50 passes the test and leaves
  // 0.
  const auto cost = static_cast<float>(row->cost);
  if (info.Golds() < cost) {
    Txt("txtHint").SetVisible(true);
    // Without this the earlier timer would hide the new hint too soon: a second press after 1.5
    // seconds would show it for only half a second.
    tween.Kill();
    // The number drives nothing on screen; the tween is only a delay before OnComplete. Both
    // lambdas share it because they outlive this call.
    auto shown = std::make_shared<float>(0.0f);
    tween = tween::To<float>([shown] { return *shown; }, [shown](float v) { *shown = v; },
                             kHintSeconds, kHintSeconds)
                .SetLink(Life())
                .OnComplete([this] { Txt("txtHint").SetVisible(false); });
    return;
  }
  info.Golds(info.Golds() - cost);
  MyGameManager::Instance().LoadChallengeLevel(n);
  OnClose();
  AdControl::Instance().SendEvent(AdIds::kChallengeU, std::to_string(n));
  if (!info.IsClick(AdIds::kChallengeScrClickId))
    AdControl::Instance().SendEvent(AdIds::kChallengeScr, std::to_string(n));
}

void ChallengeView::OnRetry(int n) {
  AdControl::Instance().ShowRwAd(AdIds::kFhVideo, [this, n, life = Life()] {
    // The video can end after the view is gone, so the life token is tested before anything
    // touches this.
    if (life.expired()) return;
    MyGameManager::Instance().LoadChallengeLevel(n);
    OnClose();
  });
}

void ChallengeView::OnAgain(int n) {
  MyGameManager::Instance().LoadChallengeLevel(n);
  OnClose();
}

void ChallengeView::OnClose() {
  if (tween.IsActive()) {
    tween.Kill();
    Txt("txtHint").SetVisible(false);
  }
  HideImmediately();
}
