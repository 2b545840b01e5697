#include "game/screens/NewHintView.h"

#include "game/host/AdControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/ui/UiClassRegistry.h"

RG_UI_CLASS(NewHintView);

void NewHintView::OnInit() {
  UiBase::OnInit();
  Btn("btnSure").onClick.Add([this] {
    MyGameManager& session = MyGameManager::Instance();
    if (session.handleControl != nullptr) session.handleControl->isMoving = false;
    session.ShowHint();
    // Past the tutorial the hand shows the next move of a shortest solution.
    if (session.hint == nullptr) session.ShowNextMove();
    DoHideAnimation();
    AdControl::Instance().SendEvent(AdIds::kUnderclick);
  });
}
