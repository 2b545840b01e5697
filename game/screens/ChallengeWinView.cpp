/*
 * Shows the reward and the number of challenges won, then pays through Pay, which both buttons
 * reach: at once with factor 1, or from the video's callback with factor 2.
 */
#include "game/screens/ChallengeWinView.h"

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(ChallengeWinView);

void ChallengeWinView::OnInit() {
  UiBase::OnInit();
  Btn("btnGet").onClick.Add([this] { OnGet(); });
  Btn("btnNo").onClick.Add([this] { OnNo(); });
}

void ChallengeWinView::OnShown() {
  UiBase::OnShown();
  const MyGameInfo& info = MyGameInfo::Instance();
  challengeLevelConfig = MyGameManager::Instance().challengeLevelConfig;
  const int award = challengeLevelConfig != nullptr ? challengeLevelConfig->newresult : 0;
  Txt("txtAward").SetText(std::to_string(award));
  int won = 0;
  for (int n = 1; n <= kChallenges; ++n)
    won += info.GetChallengeLevelState(n) == 1 ? 1 : 0;
  // The 14 in the text is typed in, so a change to kChallenges must be made here as well.
  Txt("txtFinish").SetText("14项挑战中的" + std::to_string(won) + "项");
}

// A reward of 30 with times 2 adds 60 Golds. Without a row nothing is added, but the restart and
// the hide still run, so the screen can be left.
void ChallengeWinView::Pay(int times) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (challengeLevelConfig != nullptr)
    info.Golds(info.Golds() + static_cast<float>(times * challengeLevelConfig->newresult));
  MyGameManager::Instance().ReStart();
  HideImmediately();
}

void ChallengeWinView::OnNo() {
  Pay(1);
}

void ChallengeWinView::OnGet() {
  AdControl::Instance().ShowRwAd(AdIds::kGoldVideo, [this, life = Life()] {
    if (life.expired()) return;
    Pay(2);
  });
}
