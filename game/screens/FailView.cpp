/*
 * Offers the two ways on after a failed challenge, each acting on the MyGameManager session before
 * the screen hides.
 */
#include "game/screens/FailView.h"

#include "game/host/AdControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(FailView);

void FailView::OnInit() {
  UiBase::OnInit();
  Btn("btnGoOn").onClick.Add([this] { OnGoOn(); });
  Btn("btnRestart").onClick.Add([this] { OnRestart(); });
}

void FailView::OnShown() {
  UiBase::OnShown();
  challengeLevelConfig = MyGameManager::Instance().challengeLevelConfig;
  if (challengeLevelConfig != nullptr)
    Txt("txtAward").SetText(std::to_string(challengeLevelConfig->newresult));
}

void FailView::OnGoOn() {
  AdControl::Instance().ShowIntAd(AdIds::kLevelFail);
  MyGameManager::Instance().ReStart();
  HideImmediately();
}

// Goes on with the failed attempt through OnResurgence; the plain restart is OnGoOn. Nothing
// changes until the video calls back, so the screen stays up meanwhile.
void FailView::OnRestart() {
  const auto life = Life();
  AdControl::Instance().ShowRwAd(AdIds::kFhVideo, [this, life] {
    if (life.expired()) return;
    MyGameManager::Instance().OnResurgence();
    HideImmediately();
  });
}
