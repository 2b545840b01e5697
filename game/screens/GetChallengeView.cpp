/*
 * Presents the row found for the level just finished and, on a press, loads it behind the main
 * screen. OnShown stores the row in config, and OnChallenge relies on it.
 */
#include "game/screens/GetChallengeView.h"

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"

RG_UI_CLASS(GetChallengeView);

void GetChallengeView::OnInit() {
  UiBase::OnInit();
  Btn("btnChallenge").onClick.Add([this] { OnChallenge(); });
}

void GetChallengeView::OnShown() {
  UiBase::OnShown();
  // Integer division keeps the number for five levels: currLevel 11 gives 10 / 5 = 2, and so does
  // 15 with 14 / 5.
  const int number = ChallengeNumber(MyGameInfo::Instance().currLevel());
  config = MyGameInfo::Instance().GetChallengeLevelsConfig(number);
  // config stays null on this path, so a press that still arrives is dropped by the test in
  // OnChallenge.
  if (config == nullptr) {
    platform::Log::Warning("没有挑战配置：" + std::to_string(number));
    UiManager::Instance().ShowWind("MainView");
    HideImmediately();
    return;
  }
  Txt("txtAward").SetText(std::to_string(config->newresult));
  if (config->challengeType == 1) {
    Txt("txtType1").SetText("步数挑战");
    Txt("txtType2").SetText("步数以内挑战通关");
    Txt("txtType3").SetText(std::to_string(config->steps) + "步");
  } else {
    Txt("txtType1").SetText("时间挑战");
    Txt("txtType2").SetText("时间以内挑战通关");
    Txt("txtType3").SetText(platform::FormatShortest(config->time) + "秒");
  }
}

void GetChallengeView::OnChallenge() {
  if (config == nullptr) return;
  const int number = ChallengeNumber(MyGameInfo::Instance().currLevel());
  UiManager::Instance().ShowWind("MainView");
  // The level to load comes from the row, while the event below carries the number worked out from
  // currLevel.
  MyGameManager::Instance().LoadChallengeLevel(config->level);
  AdControl::Instance().SendEvent(AdIds::kChallengeU, std::to_string(number));
  DoHideAnimation();
}
